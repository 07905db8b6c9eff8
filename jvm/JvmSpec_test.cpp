/*
 * Tests the specification file parser and the hint helpers the search builds on. Each table row
 * names the rule it checks, and the loops use EXPECT so one failing row does not hide the others.
 */
#include "JvmSpec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using Properties = std::map<std::wstring, std::wstring>;
using Lines = std::vector<std::wstring>;

// One row: the file's bytes and what jvmExe, the property map and the two hint lists must hold
// after parsing it.
struct ParseCase {
    const char* name;
    std::string file;
    std::wstring jvmExe;
    Properties properties;
    Lines platformHints;
    Lines pathHints;
};

TEST(JvmSpec, ParsesEachRuleOfTheFormat) {
    // A 100,000-character value checks that lines of any length are read whole.
    const std::string longValue(100000, 'j');
    const std::vector<ParseCase> cases = {
        {"value keys, trimmed of codes 0 to 32", "DESC: A runtime\n\t\x01 JVM_EXE: bin\\java.exe \x02\n",
         L"bin\\java.exe", {}, {}, {}},
        {"a # first is a comment, a # after blanks is not", "#JVM_EXE: a.exe\n  #JVM_EXE: b.exe\n",
         L"b.exe", {}, {}, {}},
        {"keys are tested in order: DESC: before JVM_EXE:", "DESC: see JVM_EXE: x.exe\n", L"", {}, {}, {}},
        {"CR LF lines", "JVM_EXE: bin\\javaw.exe\r\nPATH_HINT:\r\njre\r\n/:\r\n", L"bin\\javaw.exe",
         {}, {}, {L"jre"}},
        {"blocks start where the line contains the word", "x JVM_PROPERTIES y\njava.version=1.8*\n/:\n"
         "see PLATFORM_HINT: ignored\n\\HKEY_LOCAL_MACHINE\\S\\V\nend /: here\nPATH_HINT: also ignored\n"
         "..\\jre\n/:\n", L"", {{L"java.version", L"1.8*"}}, {L"\\HKEY_LOCAL_MACHINE\\S\\V"}, {L"..\\jre"}},
        {"quoted property lines mean the same, names and values trimmed",
         "JVM_PROPERTIES\n\"java.vendor = Sun*\"\n  os.arch =  x86  \n/:\n", L"",
         {{L"java.vendor", L"Sun*"}, {L"os.arch", L"x86"}}, {}, {}},
        {"a property without = is its own value; the first entry of a name wins",
         "JVM_PROPERTIES\njava.class.version\na=1\na=2\n/:\n", L"",
         {{L"java.class.version", L"java.class.version"}, {L"a", L"1"}}, {}, {}},
        {"a value key inside a block belongs to the block", "PATH_HINT:\nJVM_EXE: bin\\java.exe\n/:\n",
         L"", {}, {}, {L"JVM_EXE: bin\\java.exe"}},
        {"a block that never ends runs to the end", "PLATFORM_HINT:\n\\HKEY_USERS\\a\\b\nJVM_EXE: x\n",
         L"", {}, {L"\\HKEY_USERS\\a\\b", L"JVM_EXE: x"}, {}},
        {"empty lines and lines of blanks are skipped", "\n \t \nPATH_HINT:\n\n   \njre\n", L"", {}, {},
         {L"jre"}},
        {"a line of 100,000 characters", "JVM_EXE: " + longValue + "\n",
         std::wstring(longValue.begin(), longValue.end()), {}, {}, {}},
        {"NUL bytes are codes to trim at the ends and stay inside",
         std::string("\0JVM_EXE: bin\0x\0\n", 17), std::wstring(L"bin\0x", 5), {}, {}, {}},
        {"a Ctrl-Z ends the text", "JVM_EXE: a.exe\n\x1AJVM_EXE: b.exe\n", L"a.exe", {}, {}, {}},
        {"the last line needs no line feed", "JVM_EXE: bin\\java.exe", L"bin\\java.exe", {}, {}, {}},
    };
    for (const ParseCase& c : cases) {
        // A fresh record per row, since values carry over between parse calls.
        JvmSpec spec;
        spec.parse(c.file);
        EXPECT_EQ(spec.jvmExe(), c.jvmExe) << c.name;
        EXPECT_EQ(spec.javaProperties, c.properties) << c.name;
        EXPECT_EQ(spec.platformHints, c.platformHints) << c.name;
        EXPECT_EQ(spec.pathHints, c.pathHints) << c.name;
    }
}

TEST(JvmSpec, ValuesCarryOverToTheNextFileButListsDoNot) {
    JvmSpec spec;
    spec.parse("JVM_EXE: bin\\java.exe\nBOOT_CLASSPATH: lib\\rt.jar\nJVM_PROPERTIES\na=1\n/:\n"
               "PATH_HINT:\njre\n/:\n");
    // BOOT_CLASSPATH: holds CLASSPATH:, which is tested first.
    EXPECT_EQ(spec.value(L"CLASSPATH:"), L"lib\\rt.jar");
    EXPECT_EQ(spec.value(L"BOOT_CLASSPATH:"), L"");
    // The second parse replaces DESC: and the lists, and keeps JVM_EXE: from the first.
    spec.parse("DESC: second\nPLATFORM_HINT:\n\\HKEY_CURRENT_USER\\k\\v\n/:\n");
    EXPECT_EQ(spec.jvmExe(), L"bin\\java.exe");
    EXPECT_EQ(spec.value(L"DESC:"), L"second");
    EXPECT_TRUE(spec.javaProperties.empty());
    EXPECT_TRUE(spec.pathHints.empty());
    EXPECT_THAT(spec.platformHints, testing::ElementsAre(L"\\HKEY_CURRENT_USER\\k\\v"));
    // A block left open in one file does not reach into the next.
    spec.parse("JVM_PROPERTIES\nx=1\n");
    // The block left open by the last parse does not take this JVM_EXE: line, and the properties
    // it listed are gone.
    spec.parse("JVM_EXE: jre\\bin\\java.exe\n");
    EXPECT_EQ(spec.jvmExe(), L"jre\\bin\\java.exe");
    EXPECT_TRUE(spec.javaProperties.empty());
}

// Only a name ending in .exe, in any case, gives a path: jvmspecs\jvmspecs.properties beside the
// executable, with forward slashes turned into backslashes and a bare name placed under ".".
TEST(SpecPropertiesPath, OnlyForAnExecutableNamedExeInAnyCase) {
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"C:\\app\\setup.exe", L"C:\\app\\jvmspecs\\jvmspecs.properties"},
        {L"C:\\app\\SETUP.EXE", L"C:\\app\\jvmspecs\\jvmspecs.properties"},
        {L"C:/app/Setup.Exe", L"C:\\app\\jvmspecs\\jvmspecs.properties"},
        {L"setup.exe", L".\\jvmspecs\\jvmspecs.properties"},
        {L"C:\\app\\setup", L""},
        {L"C:\\app.d\\setup", L""},
        {L"C:\\app\\setup.com", L""},
    };
    for (const auto& [executable, expected] : cases)
        EXPECT_EQ(SpecPropertiesPath(executable), expected) << testing::PrintToString(executable);
}

// The root name is removed and each part trimmed; the last part is the value name and the rest the
// key path. A hint with no backslash gives two empty parts.
TEST(PlatformHint, SplitsIntoKeyPathAndValueName) {
    struct Case {
        std::wstring hint, keyPath, valueName;
    };
    const std::vector<Case> cases = {
        {L"\\HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8\\JavaHome",
         L"SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8", L"JavaHome"},
        {L"\\HKEY_CURRENT_USER\\ Software\\Corp \\ Home ", L"Software\\Corp", L"Home"},
        {L"\\HKEY_USERS\\Value", L"", L"Value"},
        {L"\\HKEY_USERS", L"", L""},
        {L"no backslash", L"", L""},
    };
    for (const Case& c : cases) {
        const PlatformHintParts parts = SplitPlatformHint(c.hint);
        EXPECT_EQ(parts.keyPath, c.keyPath) << testing::PrintToString(c.hint);
        EXPECT_EQ(parts.valueName, c.valueName) << testing::PrintToString(c.hint);
    }
}

// The wildcard is the part ending in *: parent is the hint before it, partialName that part
// without the star, and withSubkey swaps the part for a full subkey name. A hint without a star
// gives nothing.
TEST(PlatformHint, WildcardPartsAndTheHintsTheyMake) {
    const auto parts = SplitWildcardHint(
        L"\\HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8*\\JavaHome");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->parent, L"\\HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment");
    EXPECT_EQ(parts->parentKeyPath, L"SOFTWARE\\JavaSoft\\Java Runtime Environment");
    EXPECT_EQ(parts->partialName, L"1.8");
    EXPECT_EQ(parts->withSubkey(L"1.8.0_201"),
              L"\\HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8.0_201\\JavaHome");

    const auto rootOnly = SplitWildcardHint(L"\\HKEY_USERS\\S-1*\\Java");
    ASSERT_TRUE(rootOnly);
    EXPECT_EQ(rootOnly->parentKeyPath, L"");
    EXPECT_EQ(rootOnly->withSubkey(L"S-1-5"), L"\\HKEY_USERS\\S-1-5\\Java");

    EXPECT_FALSE(SplitWildcardHint(L"\\HKEY_USERS\\a\\b"));
    const auto noParent = SplitWildcardHint(L"1.8*\\JavaHome");
    ASSERT_TRUE(noParent);
    EXPECT_EQ(noParent->parent, L"");
}

// The level is the hint's dot count halved and rounded down: "jre1.8.0_201" has three dots, so 1.
// The folder drops the installer's file name and then that many folders, stopping at the drive,
// and appends the hint's last component.
TEST(PathHint, LevelFromItsDotsAndTheInstallerRelativeFolder) {
    struct Case {
        std::wstring hint;
        int level;
        std::wstring folder;  // below the installer C:\a\b\c\setup.exe, as sea_loc names it
    };
    const std::vector<Case> cases = {
        {L"jre", 0, L""},
        {L"Java\\jre1.8", 0, L""},
        {L"..\\jre", 1, L"C:\\a\\b\\jre"},
        {L"..\\..\\jre", 2, L"C:\\a\\jre"},
        {L"Java\\jre1.8.0_201", 1, L"C:\\a\\b\\jre1.8.0_201"},
        {L"jre1.8.0_201", 1, L"C:\\a\\b\\jre1.8.0_201"},
        {L"..\\..\\..\\..\\..\\..\\jre", 6, L"C:\\jre"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathHintLevel(c.hint), c.level) << testing::PrintToString(c.hint);
        if (c.level > 0) {
            EXPECT_EQ(InstallerRelativeFolder(L"C:\\a\\b\\c\\setup.exe\n", c.hint, c.level), c.folder)
                << testing::PrintToString(c.hint);
        }
    }
}

}  // namespace
