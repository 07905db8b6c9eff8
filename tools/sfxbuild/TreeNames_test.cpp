/*
 * Tests the checks on Windows names. Each case gives a sorted list of paths and the exact lines
 * expected, in input order. Both sides are joined as UTF-8 text, so a failure prints readable
 * lists. A second test checks that upper-casing covers letters beyond ASCII.
 */
#include "TreeNames.h"

#include "ALText.h"

#include <gtest/gtest.h>

namespace {

// Joins the lines into one string so a failing comparison shows the whole list at once.
std::string Lines(const std::vector<std::wstring>& lines) {
    std::string text;
    for (const std::wstring& line : lines) text += ALWideToUtf8(line) + "\n";
    return text;
}

}  // namespace

TEST(TreeNames, OneLinePerPathWindowsCannotHold) {
    struct Case {
        const char* what;
        std::vector<std::wstring> paths;  // sorted, as the tree walk gives them
        std::vector<std::wstring> problems;
    } cases[] = {
        {"a tree Windows holds", {L"Windows/setup.exe", L"Windows/setup.vrx", L"data/Caf\u00e9.txt"}, {}},
        {"device names in any folder, with any extension",
         {L"COM9", L"Windows/setup.exe", L"data/com9.txt", L"logs/LPT1.log", L"lpt1/x"},
         {L"\"COM9\": COM9 names a device, not a file",
          L"\"data/com9.txt\": com9.txt names a device, not a file",
          L"\"logs/LPT1.log\": LPT1.log names a device, not a file",
          L"\"lpt1/x\": lpt1 names a device, not a file"}},
        {"characters Windows refuses",
         {L"a:b.txt", L"data/what?.txt", L"tab\there"},
         {L"\"a:b.txt\": the name leads outside the target folder",
          L"\"data/what?.txt\": what?.txt holds a character Windows does not allow in names (< > : \" | ? * or a "
          L"control character)",
          L"\"tab\there\": tab\there holds a character Windows does not allow in names (< > : \" | ? * or a "
          L"control character)"}},
        {"names ending in a dot or a blank",
         {L"dir./x.txt", L"readme.txt ", L"ok.txt"},
         {L"\"dir./x.txt\": \"dir.\" ends in a dot or a blank, which Windows drops from names",
          L"\"readme.txt \": \"readme.txt \" ends in a dot or a blank, which Windows drops from names"}},
        {"paths that differ only in letter case",
         {L"Data.txt", L"Windows/Lib/A.jar", L"Windows/lib/a.jar", L"data.TXT", L"\u00c9t\u00e9.txt", L"\u00e9t\u00e9.txt"},
         {L"\"Windows/lib/a.jar\": differs from \"Windows/Lib/A.jar\" only in letter case; Windows would keep one of them",
          L"\"data.TXT\": differs from \"Data.txt\" only in letter case; Windows would keep one of them",
          L"\"\u00e9t\u00e9.txt\": differs from \"\u00c9t\u00e9.txt\" only in letter case; Windows would keep one of them"}},
        {"a file and a folder of the same name in another letter case",
         {L"Lib", L"lib/x.jar", L"docs/Readme/a.txt", L"docs/readme"},
         {L"\"Lib\": a file, and \"lib\" a folder of the same name in another letter case; Windows cannot hold both",
          L"\"docs/readme\": a file, and \"docs/Readme\" a folder of the same name in another letter case; Windows "
          L"cannot hold both"}},
    };
    // The problems must appear in the order of the paths given, one line for each.
    for (const Case& c : cases) {
        EXPECT_EQ(Lines(WindowsNameProblems(c.paths)), Lines(c.problems)) << c.what;
    }
}

TEST(TreeNames, UpperCaseIsTheUnicodeOne) {
    EXPECT_EQ(UpperCaseForNames(L"data.txt"), L"DATA.TXT");
    // The accented, Greek and Cyrillic letters check that the mapping is the Unicode one and not
    // ASCII only.
    EXPECT_EQ(UpperCaseForNames(L"caf\u00e9 \u03b1\u03b2 \u0436"), L"CAF\u00c9 \u0391\u0392 \u0416");
}
