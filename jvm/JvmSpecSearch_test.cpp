/*
 * Tests the JVM specification search against a scratch folder of fake Java executables and
 * temporary registry keys in both views. ReportLines gathers every report line so tests can match
 * the search's reasoning, and CurrentDirectory makes the folder holding jvmspecs current for the
 * relative file reads. The fixture builds two specification files whose hints reach each VM in a
 * different way; each test runs a fresh search and checks the returned VM, the exception or the
 * report text.
 */
#include "JvmSpecSearch.h"

#include "Exceptions.h"
#include "WindowsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::FakeJava;
using testing_support::FakeWow64;
using testing_support::Narrow;
using testing_support::ScratchFolder;
using testing_support::TestRegistryTree;

const std::wstring kTestKey = L"SOFTWARE\\CorvaneSpecTest";
// The same key written as a hint: a leading backslash, the root name, then the key path.
const std::wstring kHintBase = L"\\HKEY_LOCAL_MACHINE\\" + kTestKey;

// Makes a folder the current directory for one test: the search reads its specification files
// relative to it.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& folder) {
        // Saves the current directory so the destructor restores it even when the test fails.
        wchar_t previous[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, previous);
        previous_ = previous;
        // EXPECT rather than ASSERT, so a failed change is reported without leaving the
        // constructor early.
        EXPECT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
    }
    ~CurrentDirectory() { ::SetCurrentDirectoryW(previous_.c_str()); }

private:
    std::wstring previous_;
};

// Converts the whole wide string; an empty input gives a size of 0 and an empty result.
std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                          nullptr, nullptr);
    return bytes;
}

// The lines a report was given, as UTF-8 text.
struct ReportLines {
    std::vector<std::wstring> lines;
    // The sink captures this, so a ReportLines must stay where it was built; lines keep the order
    // the search reported them in.
    SelectionReport report{[this](const std::wstring& line) { lines.push_back(line); }};

    std::string Text() const {
        std::string text;
        for (const std::wstring& line : lines) text += Utf8(line) + "\n";
        return text;
    }
};

// Expected: the plain hint stays; 1.8* expands to two of the three native subkeys in enumeration
// order (1.7.0_80 does not match); 9* matches none and stays; the 32-bit-only key is found through
// the second view; an unknown root or missing key leaves its hint unchanged.
TEST(JvmSpecSearch, WildcardHintsExpandIntoTheMatchingSubkeysOfEitherView) {
    TestRegistryTree native(kTestKey);
    // This tree exists only in the 32-bit view, so its wildcard is found only through the fallback
    // open.
    TestRegistryTree wow32(kTestKey + L"32", KEY_WOW64_32KEY);
    for (const wchar_t* name : {L"1.8.0_201", L"1.7.0_80", L"1.8.0_91"}) native.CreateKey(name);
    wow32.CreateKey(L"1.6.0_45");
    const std::wstring jre = kHintBase + L"\\";
    EXPECT_THAT(JvmSpecSearch::ExpandWildcards({
                    L"\\HKEY_LOCAL_MACHINE\\SOFTWARE\\plain\\JavaHome",
                    jre + L"1.8*\\JavaHome",
                    jre + L"9*\\JavaHome",
                    kHintBase + L"32\\1.6*\\JavaHome",
                    L"\\HKEY_NOWHERE\\SOFTWARE\\x*\\JavaHome",
                    kHintBase + L"Missing\\1*\\JavaHome",
                }),
                ElementsAre(L"\\HKEY_LOCAL_MACHINE\\SOFTWARE\\plain\\JavaHome",
                            jre + L"1.8.0_201\\JavaHome", jre + L"1.8.0_91\\JavaHome",
                            jre + L"9*\\JavaHome", kHintBase + L"32\\1.6.0_45\\JavaHome",
                            L"\\HKEY_NOWHERE\\SOFTWARE\\x*\\JavaHome",
                            kHintBase + L"Missing\\1*\\JavaHome"));
}

// Two specifications over VMs found every way a specification can name them: a wildcard
// platform hint over three registry subkeys (one VM refused by the property check, one accepted,
// one value too long to read), a key in the 32-bit view, a hint naming no root, a folder tried on
// every fixed drive and a folder relative to the installer that sea_loc names (a path with
// non-ASCII characters).
class SpecSearchFixture : public testing::Test {
protected:
    SpecSearchFixture()
        : foo(scratch, L"java", L"java.exe", L"foo\\bin\\java.exe", "property.java.vendor=Foo Corp\n"),
          sun(scratch, L"java", L"java.exe", L"sun\\bin\\java.exe",
              "property.java.vendor=Sun Microsystems Inc.\n"),
          old(scratch, L"java", L"java.exe", L"old\\bin\\java.exe", "property.java.vendor=Sun\n"),
          drive(scratch, L"java", L"java.exe", L"drive\\jre\\bin\\java.exe", "property.java.vendor=Sun\n"),
          installed(scratch, L"java", L"java.exe", L"dist\\jre\\bin\\java.exe",
                    "property.java.vendor=Sun\n") {
        keys.SetString(L"1.8.0_201", L"JavaHome", scratch / L"foo");
        keys.SetString(L"1.8.0_202", L"JavaHome", scratch / L"sun");
        // 300 characters are 600 bytes, past the 510-byte read, so this value is reported as not
        // readable.
        keys.SetString(L"1.8.0_203", L"JavaHome", std::wstring(300, L'x'));
        keys32.SetString(L"1.6", L"JavaHome", scratch / L"old");
        scratch.File(L"app\\jvmspecs\\Verify.jar", "PK");
        // Platform hints: a wildcard over the three 1.8 keys, a key only in the 32-bit view, and a
        // hint whose root is unknown. The property line is quoted, which means the same as an
        // unquoted one.
        scratch.File(L"app\\jvmspecs\\first.spec",
                     "DESC: registry VMs\nJVM_EXE: bin\\java.exe\nJVM_PROPERTIES\n\"java.vendor=Sun*\"\n"
                     "/:\nPLATFORM_HINT:\n" + Narrow8(kHintBase) + "\\1.8*\\JavaHome\n" +
                     Narrow8(kHintBase) + "32\\1.6\\JavaHome\n\\HKEY_NOWHERE\\SOFTWARE\\x\\JavaHome\n/:\n");
        // No JVM_EXE: line; the first file's value carries over.
        const std::wstring driveHint = (scratch / L"drive\\jre").substr(3);
        // driveHint is the drive folder's path with its first three characters (the drive prefix)
        // cut off, so it is tried on each fixed drive; it has no dots, so its level is 0.
        scratch.File(L"app\\jvmspecs\\second.spec",
                     "DESC: folders\nJVM_PROPERTIES\njava.vendor=Sun*\n/:\nPATH_HINT:\n" +
                         Narrow8(driveHint) + "\n..\\jre\n/:\n");
        build.parse("build.jvmspec.0=first.spec\nbuild.jvmspec.1=second.spec\n");
        const std::wstring installer = scratch / L"dist\\Prüfung 日本\\setup.exe";
        // The installer path followed by a line feed and a NUL; the non-ASCII folder name
        // exercises the UTF-8 decoding.
        scratch.File(L"I1\\sea_loc", Utf8(installer) + std::string("\n\0", 2));
        // The working directory's parent is I1, where the search looks for sea_loc.
        options.workingDirectory = FilePath(scratch / L"I1\\Windows");
    }

    static std::string Narrow8(const std::wstring& text) { return Utf8(text); }

    // Each run uses a fresh search object with the real WOW64 queries, from inside the app folder.
    std::unique_ptr<JavaVm> Run(std::int32_t platform, ReportLines& report, int count = 2) {
        CurrentDirectory in(scratch / L"app");
        JvmSpecSearch search(build, platform, options, SystemWow64Queries(), report.report);
        return search.run(count);
    }

    ScratchFolder scratch;
    TestRegistryTree keys{kTestKey};
    TestRegistryTree keys32{kTestKey + L"32", KEY_WOW64_32KEY};
    FakeJava foo, sun, old, drive, installed;
    PropertySet build;
    JavaOptions options;
};

TEST_F(SpecSearchFixture, EveryHintFindsItsVmAndThePropertyCheckJudgesEach) {
    // A dot in the scratch path would raise the drive hint's level above 0 and send it to the
    // installer search instead.
    ASSERT_EQ(scratch.path().find(L'.'), std::wstring::npos) << "the drive hint must have no dots";
    ASSERT_EQ(sizeof(void*), 8u) << "the fakejava builds are 64-bit";
    ReportLines report;
    const auto vm = Run(1, report);
    ASSERT_TRUE(vm) << report.Text();
    // Platform 1 takes the first 32-bit VM, else the first 64-bit one: every fakejava is x64.
    EXPECT_EQ(vm->executablePath(), sun.path());
    EXPECT_EQ(vm->is64Bit, 1);
    EXPECT_THAT(Narrow(vm->origin), HasSubstr("1.8.0_202"));

    const std::string text = report.Text();
    const std::string hint = Utf8(kHintBase);
    EXPECT_THAT(text, HasSubstr(hint + "\\1.8.0_201\\JavaHome (64-bit view): " + Utf8(foo.path()) +
                                " (JRE 1.8.0_2010, 64-bit): refused by property check, property "
                                "java.vendor is \"Foo Corp\", expected \"Sun*\""));
    EXPECT_THAT(text, HasSubstr(hint + "\\1.8.0_202\\JavaHome (64-bit view): " + Utf8(sun.path()) +
                                " (JRE 1.8.0_2010, 64-bit): accepted"));
    EXPECT_THAT(text, HasSubstr(hint + "\\1.8.0_203\\JavaHome (64-bit view): value not readable"));
    EXPECT_THAT(text, HasSubstr(hint + "32\\1.6\\JavaHome (32-bit view): " + Utf8(old.path())));
    EXPECT_THAT(text, HasSubstr("\\HKEY_NOWHERE\\SOFTWARE\\x\\JavaHome: names no registry root"));
    EXPECT_THAT(text, HasSubstr("on drive C:: " + Utf8(drive.path()) + " (JRE"));
    EXPECT_THAT(text, HasSubstr("..\\jre relative to the installer: " + Utf8(installed.path()) + " (JRE"));
    // The four accepted VMs are sun, old, the drive VM and the installed VM, all 64-bit; foo is
    // refused and the 1.8.0_203 value cannot be read.
    EXPECT_THAT(text, HasSubstr("0 32-bit and 4 64-bit VMs accepted; platform 1 takes the first 64-bit one"));
}

TEST_F(SpecSearchFixture, ThePlatformValueChoosesTheList) {
    // 0 and 2 end up with the 64-bit sun VM; 3 and 7 take no list even though 64-bit VMs were
    // accepted.
    for (const auto& [platform, found] : std::vector<std::pair<int, bool>>{{0, true}, {2, true}, {3, false}, {7, false}}) {
        ReportLines report;
        const auto vm = Run(platform, report);
        EXPECT_EQ(static_cast<bool>(vm), found) << platform << "\n" << report.Text();
        if (vm) {
            EXPECT_EQ(vm->executablePath(), sun.path());
        }
    }
}

TEST_F(SpecSearchFixture, AMissingSpecificationFileEndsTheSearch) {
    // The third file is read after the first two have been searched, and its FileException escapes
    // run, so no VM is returned.
    build.set(L"build.jvmspec.2", L"missing.spec");
    ReportLines report;
    try {
        Run(1, report, 3);
        ADD_FAILURE() << "no FileException";
    } catch (const FileException& error) {
        EXPECT_EQ(error.message(), L"could not open file for read");
        EXPECT_EQ(error.fileName(), L"jvmspecs\\missing.spec");
    }
}

TEST_F(SpecSearchFixture, WithoutSeaLocTheInstallerRelativeHintFindsNothing) {
    ::DeleteFileW((scratch / L"I1\\sea_loc").c_str());
    ReportLines report;
    Run(1, report);
    EXPECT_THAT(report.Text(), HasSubstr("path hint ..\\jre: no installer named, "));
    EXPECT_THAT(report.Text(), HasSubstr("0 32-bit and 3 64-bit VMs accepted"));
}

}  // namespace
