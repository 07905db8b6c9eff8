/*
 * Checks ALJudgeMemberName against a table of names, each with its expected problem and offending
 * step. For every row it also checks the boolean conversion and ALRefusedOnExtraction against that
 * problem. A second test checks the wording Reason builds for each kind of problem.
 */
#include "ALMemberName.h"
#include "ALText.h"

#include <gtest/gtest.h>

namespace {

// Turns problems into text so a mismatch shows which enum value came back.
const char* ProblemName(ALNameProblem p) {
    switch (p) {
        case ALNameProblem::None: return "None";
        case ALNameProblem::LeadsOutside: return "LeadsOutside";
        case ALNameProblem::DeviceName: return "DeviceName";
        case ALNameProblem::ForbiddenCharacter: return "ForbiddenCharacter";
        case ALNameProblem::TrailingDotOrBlank: return "TrailingDotOrBlank";
    }
    return "?";
}

}  // namespace

TEST(ALMemberName, JudgesWhatWindowsMakesOfAName) {
    using P = ALNameProblem;
    // step is the one expected back: empty for None and for absolute names that start with a
    // separator.
    struct Case {
        std::wstring name;
        P problem;
        std::wstring step;
    } cases[] = {
        // Fine names, some of them close to a problem.
        {L"Windows/setup.exe", P::None, L""},
        {L"a..b.txt", P::None, L""},
        {L"..hidden", P::None, L""},
        {L"...x", P::None, L""},
        {L"dir/sub/./f", P::None, L""},
        {L"a/b/", P::None, L""},
        {L"console.txt", P::None, L""},
        {L"COM10", P::None, L""},
        {L"LPT", P::None, L""},
        {L"nullable/x", P::None, L""},
        {L"auxiliary.properties", P::None, L""},
        {L"CONIN", P::None, L""},
        {L"Caf\u00e9 cr\u00e8me.txt", P::None, L""},
        {L"", P::None, L""},
        // Outside the target folder.
        {L"../escape.txt", P::LeadsOutside, L".."},
        {L"a/../../escape.txt", P::LeadsOutside, L".."},
        {L"..\\escape.txt", P::LeadsOutside, L".."},
        {L"/tmp/escape.txt", P::LeadsOutside, L""},
        {L"\\escape.txt", P::LeadsOutside, L""},
        {L"C:/escape.txt", P::LeadsOutside, L"C:"},
        {L"c:escape.txt", P::LeadsOutside, L"c:escape.txt"},
        {L"dir/..", P::LeadsOutside, L".."},
        {L".. /escape.txt", P::LeadsOutside, L".. "},
        {L"a/... \\... \\escape.txt", P::LeadsOutside, L"... "},
        {L"COM9/../../x", P::LeadsOutside, L".."},
        // Devices, in any folder, with any extension, any letter case, trailing dots or blanks.
        {L"COM9", P::DeviceName, L"COM9"},
        {L"data/com9.txt", P::DeviceName, L"com9.txt"},
        {L"NUL.txt", P::DeviceName, L"NUL.txt"},
        {L"lib\\aux.properties", P::DeviceName, L"aux.properties"},
        {L"logs/LPT1.log", P::DeviceName, L"LPT1.log"},
        {L"CONIN$", P::DeviceName, L"CONIN$"},
        {L"conout$.txt", P::DeviceName, L"conout$.txt"},
        {L"con", P::DeviceName, L"con"},
        {L"Prn.tar.gz", P::DeviceName, L"Prn.tar.gz"},
        {L"nul.", P::DeviceName, L"nul."},
        {L"nul ", P::DeviceName, L"nul "},
        {L"nul .txt", P::DeviceName, L"nul .txt"},
        {L"COM0", P::DeviceName, L"COM0"},
        {L"lpt\u00b9.txt", P::DeviceName, L"lpt\u00b9.txt"},
        {L"com9/readme.txt", P::DeviceName, L"com9"},
        {L"a./com9.txt", P::DeviceName, L"com9.txt"},
        // Characters no Windows name holds.
        {L"data/file.txt:stream", P::ForbiddenCharacter, L"file.txt:stream"},
        {L"what?.txt", P::ForbiddenCharacter, L"what?.txt"},
        {L"a*b", P::ForbiddenCharacter, L"a*b"},
        {L"x/\"quoted\"", P::ForbiddenCharacter, L"\"quoted\""},
        {L"<in>|out", P::ForbiddenCharacter, L"<in>|out"},
        {L"tab\there", P::ForbiddenCharacter, L"tab\there"},
        // The system reads a name only up to a NUL character: this one would open NUL.
        {std::wstring(L"nul\0byte", 8), P::ForbiddenCharacter, std::wstring(L"nul\0byte", 8)},
        // Names Windows changes on the way.
        {L"readme.txt.", P::TrailingDotOrBlank, L"readme.txt."},
        {L"folder /x", P::TrailingDotOrBlank, L"folder "},
        {L"x/. /y", P::TrailingDotOrBlank, L". "},
    };
    for (const Case& c : cases) {
        const ALNameJudgement j = ALJudgeMemberName(c.name);
        const std::string name = ALWideToUtf8(c.name);
        EXPECT_STREQ(ProblemName(j.problem), ProblemName(c.problem)) << name;
        EXPECT_EQ(j.step, c.step) << name;
        EXPECT_EQ(static_cast<bool>(j), c.problem != P::None) << name;
        // The expected refusal is worked out from the row's problem, so every row, refused or not,
        // tests the extraction rule.
        const bool refused = c.problem == P::LeadsOutside || c.problem == P::DeviceName ||
                             c.problem == P::ForbiddenCharacter;
        EXPECT_EQ(ALRefusedOnExtraction(j), refused) << name;
    }
}

TEST(ALMemberName, ReasonNamesTheStep) {
    EXPECT_EQ(ALJudgeMemberName(L"data/com9.txt").Reason(), L"com9.txt names a device, not a file");
    EXPECT_EQ(ALJudgeMemberName(L"../x").Reason(), L"the name leads outside the target folder");
    EXPECT_EQ(ALJudgeMemberName(L"a/b./c").Reason(), L"\"b.\" ends in a dot or a blank, which Windows drops from names");
    // For the forbidden-character reason only part of the text is matched, via find.
    EXPECT_NE(ALJudgeMemberName(L"x/a:b").Reason().find(L"a:b holds a character Windows does not allow"),
              std::wstring::npos);
    EXPECT_EQ(ALJudgeMemberName(L"fine.txt").Reason(), L"");
}
