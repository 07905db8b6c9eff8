/*
 * Tests VM selection against real files in a scratch folder, test registry trees and fake WOW64
 * queries. Most checks read the text that the SelectionReport collects through ReportLines. The
 * RecordedVm fixture drives SelectVm with the switch, a recorded VM and build properties.
 * ListSearchFixture builds a fresh inventory for each case and calls ListSearch directly.
 * ResourceVmPath is checked on its own for the order of its four places.
 */
#include "VmSelection.h"

#include "WindowsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using testing_support::FakeJava;
using testing_support::FakeWow64;
using testing_support::JavaKeys;
using testing_support::ScratchFolder;
using testing_support::TestRegistryTree;

// The first call, with no buffer, returns the UTF-8 byte count; the second fills a string of that
// size. This lets report lines be matched with std::string matchers.
std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                          nullptr, nullptr);
    return bytes;
}

struct ReportLines {
    std::string text;
    // The lambda captures this, so a ReportLines must stay where it was built; a copy or move
    // would leave the report writing into the old object.
    SelectionReport report{[this](const std::wstring& line) { text += Utf8(line) + "\n"; }};
};

PropertySet Properties(const std::string& lines) {
    PropertySet set;
    set.parse(lines);
    return set;
}

TEST(ResourceVmPath, TheFirstOfTheFourPlacesThatExists) {
    ScratchFolder scratch;
    EXPECT_EQ(ResourceVmPath(scratch.path()), L"");
    const std::vector<std::wstring> places = {
        L"Windows_Pure_64_Bit\\resource\\jre\\jre\\bin\\java.exe",
        L"Windows_Pure_64_Bit\\resource\\jre\\bin\\java.exe",
        L"Windows\\resource\\jre\\jre\\bin\\java.exe",
        L"Windows\\resource\\jre\\bin\\java.exe",
    };
    // Each place added wins over those added before it.
    for (const std::wstring& place : places) {
        // The places are added from the lowest priority to the highest, so each new file becomes
        // the answer; added in the other order, the first one would win every time.
        scratch.File(place);
        EXPECT_EQ(ResourceVmPath(scratch.path()), scratch / place);
    }
}

// The recorded VM and the VRX_VM switch, with the property file in scratch\app.
class RecordedVm : public testing::Test {
protected:
    // The fake Java sits at app\jre\bin\java.exe, where the relative recorded path resolves from
    // the property folder scratch\app; empty.exe and folder serve the switch edge cases.
    RecordedVm() : java(scratch, L"java11", L"java.exe", L"app\\jre\\bin\\java.exe") {
        scratch.File(L"empty.exe", "");
        scratch.Folder(L"folder");
    }

    // Each call parses fresh properties into the fixture member, which SelectionRequest refers to
    // instead of holding.
    std::unique_ptr<JavaVm> Select(const std::wstring& named, const std::string& vrx,
                                   const PropertySet* build = nullptr) {
        properties = Properties(vrx);
        const SelectionRequest request{
            .namedVm = named,
            .properties = properties,
            .buildProperties = build,
            .propertyFileFolder = scratch / L"app",
            .startDirectory = scratch.path(),
        };
        return SelectVm(request, JavaOptions(), report.report);
    }

    JavaKeys keys;  // no registered VMs for the list search that follows a miss
    ScratchFolder scratch;
    // Declared after scratch, which it is built in; members are initialized in declaration order.
    FakeJava java;
    PropertySet properties;
    ReportLines report;
};

TEST_F(RecordedVm, TheSwitchBeatsTheBuildProperties) {
    const PropertySet build = Properties("build.option=withvm\nbuild.with.vm.search.option=21\n");
    // The build properties would choose a bundled runtime, which does not exist here; the switch
    // must win before they are read.
    const auto vm = Select(java.path(), "vrx.nl.valid.vm.list=J2\n", &build);
    ASSERT_TRUE(vm) << report.text;
    EXPECT_EQ(vm->executablePath(), java.path());
    EXPECT_EQ(vm->version, JavaVersion(11, 0, 2));
    EXPECT_THAT(report.text, HasSubstr("chosen: " + Utf8(java.path()) + " (JRE 11.0.2, 64-bit), from switch VRX_VM"));
    // No "build properties" line shows that ByBuildPolicy never ran.
    EXPECT_THAT(report.text, testing::Not(HasSubstr("build properties")));
}

TEST_F(RecordedVm, ARelativeRecordedVmIsTakenFromThePropertyFilesFolder) {
    struct Case {
        std::wstring named;
        const char* reason;
    };
    // No switch, a missing file, an empty file: the recorded VM.
    for (const Case& c : std::vector<Case>{{L"", nullptr},
                                           {scratch / L"missing.exe", "missing file"},
                                           {scratch / L"empty.exe", "an empty file"}}) {
        // The report is cleared so each case's reason is checked only against its own lines.
        report.text.clear();
        const auto vm = Select(c.named, "vrx.nl.current.vm=jre\\bin\\java.exe\n");
        ASSERT_TRUE(vm) << report.text;
        EXPECT_EQ(vm->executablePath(), java.path());
        EXPECT_THAT(report.text, HasSubstr("recorded vrx.nl.current.vm: " + Utf8(java.path()) + ": taken"));
        if (c.reason) {
            EXPECT_THAT(report.text, HasSubstr(c.reason));
        }
    }
}

TEST_F(RecordedVm, AFolderNamedWithTheSwitchHidesTheRecordedVm) {
    // MSJ with no registered VMs makes the list search that follows the refused folder find
    // nothing.
    const auto vm = Select(scratch / L"folder", "vrx.nl.current.vm=jre\\bin\\java.exe\nvrx.nl.valid.vm.list=MSJ\n");
    EXPECT_FALSE(vm) << report.text;
    EXPECT_THAT(report.text, HasSubstr("switch VRX_VM: " + Utf8(scratch / L"folder") + ": a folder"));
    EXPECT_THAT(report.text, HasSubstr("list search: 0 candidates"));
    EXPECT_THAT(report.text, HasSubstr("no VM chosen"));
}

TEST_F(RecordedVm, TheBuildPropertiesChooseTheBundledRuntime) {
    // The fake Java is copied to the first of ResourceVmPath's places, so every policy that
    // reaches the bundled runtime finds it.
    const std::wstring bundled =
        scratch.Copy(java.path(), L"Windows\\resource\\jre\\bin\\java.exe");
    struct Case {
        std::string build;
        bool found;
    };
    const std::vector<Case> cases = {
        {"build.option=withvm\nbuild.with.vm.search.option=21\n", true},
        // 20: the list search finds nothing (no registered VM takes MSJ), then the bundled runtime.
        {"build.option=withvm\n", true},
        {"build.option=withvm\nbuild.with.vm.search.option=22\n", false},
        {"build.option=withoutvm\nbuild.without.vm.search.option=13\n", false},
        {"build.option=other\n", false},
    };
    for (const Case& c : cases) {
        report.text.clear();
        const PropertySet build = Properties(c.build);
        // The MSJ list finds no registered VM, so only the bundled runtime can supply a VM.
        const auto vm = Select(L"", "vrx.nl.valid.vm.list=MSJ\n", &build);
        ASSERT_EQ(static_cast<bool>(vm), c.found) << c.build << report.text;
        if (vm) {
            EXPECT_EQ(vm->executablePath(), bundled) << c.build;
        }
    }
}

TEST_F(RecordedVm, APackAddressNotEndingInVmIsRefused) {
    const PropertySet build = Properties(
        "build.option=withoutvm\nbuild.without.vm.search.option=12\n"
        "build.without.vm.direct.download.url=http://127.0.0.1/jre.zip\n");
    // The refusal happens before ObtainVmFromPack is called, so nothing is fetched from the
    // address.
    EXPECT_FALSE(Select(L"", "vrx.nl.valid.vm.list=MSJ\n", &build));
    EXPECT_THAT(report.text, HasSubstr("\"http://127.0.0.1/jre.zip\": refused, the address does not end in .vm"));
}

// The list search over inventories with VMs in both registry views: 1.8.0_201 registered in the
// 32-bit view, 1.7.0_80 (a development kit) in the 64-bit one.
class ListSearchFixture : public testing::Test {
protected:
    ListSearchFixture()
        : jdk7(scratch, L"java", L"java.exe", L"jdk7\\bin\\java.exe", "validator.exit=3\n") {
        jre32.SetString(L"1.8.0_201", L"MicroVersion", L"0");
        // The 1.8 runtime is registered with only a home folder below scratch; no fake executable
        // is built for it.
        jre32.SetString(L"1.8.0_201", L"JavaHome", scratch / L"jre8");
        keys.jdk.SetString(L"1.7.0_80", L"MicroVersion", L"0");
        keys.jdk.SetString(L"1.7.0_80", L"JavaHome", scratch / L"jdk7");
    }

    std::wstring Search(const std::string& vrx, const Wow64Queries& wow64) {
        const PropertySet properties = Properties(vrx);
        // Build, not Get, gives each case a fresh inventory for its own platform, jvm.high and
        // WOW64 queries.
        const VmInventory inventory = VmInventory::Build(
            properties.readInteger(keys::LauncherPlatform), properties.readString(keys::JvmHigh),
            {}, wow64, report.report);
        const auto vm = ListSearch(properties, JavaOptions(), inventory, report.report);
        // The answer is the home and the bitness as 0 or 1; for example, scratch\jre8 found as
        // 32-bit gives "…\jre8 0".
        return vm ? vm->home + L" " + std::to_wstring(vm->is64Bit) : L"none";
    }

    ScratchFolder scratch;
    JavaKeys keys;
    // The runtime goes into the 32-bit registry view, and the development kit goes into the key
    // set from JavaKeys.
    TestRegistryTree jre32{L"SOFTWARE\\JavaSoft\\JRE", KEY_WOW64_32KEY};
    FakeJava jdk7;
    ReportLines report;
};

TEST_F(ListSearchFixture, PlatformBitnessAndTheHighestCandidate) {
    const std::wstring jre8 = scratch / L"jre8 0";
    const std::wstring jdk7 = scratch / L"jdk7 1";
    struct Case {
        std::string vrx;
        std::wstring found;
    };
    const std::vector<Case> cases = {
        // Without the platform restriction a 64-bit VM outranks a newer 32-bit one.
        {"vrx.nl.valid.vm.list=J2\nvrx.nl.win32.java.launcher.platform=2\n", jdk7},
        {"vrx.nl.valid.vm.list=J2\nvrx.nl.win32.java.launcher.platform=0\n", jdk7},
        {"vrx.nl.valid.vm.list=J2\n", jdk7},  // platform 1 refuses the 32-bit VM
        {"vrx.nl.valid.vm.list=J2\nvrx.nl.win32.java.launcher.platform=3\n", jre8},
        {"vrx.nl.valid.vm.list=JRE\n", L"none"},  // platform 1 with only a 32-bit runtime
        // The first candidate in token order, or the highest.
        {"vrx.nl.valid.vm.list=JDK JRE\nvrx.nl.win32.java.launcher.platform=3\n"
         "vrx.nl.jvm.high=0\n", jre8},
        {"vrx.nl.valid.vm.list=JDK ALL\nvrx.nl.win32.java.launcher.platform=2\n"
         "vrx.nl.jvm.high=0\n", jdk7},
        {"vrx.nl.valid.vm.list=JRE ALL\nvrx.nl.win32.java.launcher.platform=2\n"
         "vrx.nl.jvm.high=0\n", jre8},
        {"vrx.nl.valid.vm.list=JRE ALL\nvrx.nl.win32.java.launcher.platform=2\n"
         "vrx.nl.jvm.high=\n", jdk7},
    };
    for (const Case& c : cases) {
        report.text.clear();
        // The report is streamed on failure so a wrong pick shows every verdict.
        EXPECT_EQ(Search(c.vrx, SystemWow64Queries()), c.found) << c.vrx << report.text;
    }
}

TEST_F(ListSearchFixture, TheBitnessEachBuildCountsWith) {
    const std::string vrx = "vrx.nl.valid.vm.list=J2\nvrx.nl.win32.java.launcher.platform=2\n";
    // A 64-bit launcher reads its own view as 64-bit VMs and the 32-bit view as 32-bit ones.
    EXPECT_EQ(Search(vrx, FakeWow64(false, L"", true)), scratch / L"jdk7 1") << report.text;
    // Both views are read, and each is reported under its own label.
    EXPECT_THAT(report.text, HasSubstr("JavaSoft\\JRE (32-bit view): 1 subkeys"));
    EXPECT_THAT(report.text, HasSubstr("JavaSoft\\JDK (64-bit view): 1 subkeys"));
    EXPECT_THAT(report.text, HasSubstr("JDK\\1.7.0_80 (64-bit view): " +
                                       Utf8(scratch / L"jdk7\\bin\\java.exe") +
                                       " (JDK 1.7.0_80, 64-bit): candidate"));
    // A 32-bit launcher on 32-bit Windows reads only its own view and counts every VM as 32-bit,
    // so platform 1 refuses them all.
    report.text.clear();
    EXPECT_EQ(Search("vrx.nl.valid.vm.list=J2\n", FakeWow64(false)), L"none") << report.text;
    EXPECT_THAT(report.text, testing::Not(HasSubstr("(64-bit view)")));
}

TEST_F(ListSearchFixture, TheReportGivesEveryVerdictWithItsReason) {
    // "bad_1.7*" splits into the validator argument "BAD" and the pattern "1.7*". The 1.8 runtime
    // is refused by bitness before any token is applied. The 1.7 kit is refused in turn by JRE
    // (not a runtime), by 1.9+ (lower version) and by the fake's validator exit code, which is
    // checked before the pattern.
    EXPECT_EQ(Search("vrx.nl.valid.vm.list=JRE 1.9+ bad_1.7*\n", SystemWow64Queries()), L"none");
    const std::string jre8 = "JRE\\1.8.0_201 (32-bit view): " + Utf8(scratch / L"jre8\\java.exe") +
                             " (JRE 1.8.0_201, 32-bit): ";
    const std::string jdk7 = "JDK\\1.7.0_80 (64-bit view): " + Utf8(scratch / L"jdk7\\bin\\java.exe") +
                             " (JDK 1.7.0_80, 64-bit): ";
    EXPECT_THAT(report.text, HasSubstr("token JRE, registry HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\" +
                                       jre8 + "refused by bitness (platform 1 refuses 32-bit VMs)"));
    EXPECT_THAT(report.text, HasSubstr(jdk7 + "refused by token JRE"));
    EXPECT_THAT(report.text, HasSubstr(jdk7 + "refused by version pattern 1.9+"));
    EXPECT_THAT(report.text, HasSubstr(jdk7 + "refused by validator exit code 3"));
    EXPECT_THAT(report.text, HasSubstr("list search: 0 candidates"));
}

}  // namespace
