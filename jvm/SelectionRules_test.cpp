/*
 * Table-driven unit tests for the selection rules and the version text. Build turns property text
 * into a set, each row runs one rule, and the row's input is streamed with every failed
 * expectation. The tables cover each build option row, the specification-search switch and the
 * platform bitness filter. They also cover candidate order with ties and the jvmHigh switch, the
 * specification list per platform, and the report's prefix and its silence without a sink.
 */
#include "SelectionRules.h"

#include "SelectionReport.h"

#include <gtest/gtest.h>

namespace {

// Each case parses into a fresh set, so every key not given falls back to its default.
PropertySet Build(const std::string& lines) {
    PropertySet set;
    set.parse(lines);
    return set;
}

TEST(BuildPolicy, EveryRowOfTheBuildOptionTable) {
    using S = BuildPolicy::Search;
    using P = BuildPolicy::Pack;
    struct Case {
        std::string lines;
        S search;
        bool resourceAfterSearch, resourceOnly;
        P pack;
    };
    // Rows cover both defaults and each listed option, a search option of the other build option,
    // which selects nothing, option text in another case, empty properties, and "21abc", which is
    // expected to read as 21.
    const std::vector<Case> cases = {
        {"build.option=withvm\n", S::List, true, false, P::None},  // 20 is the default
        {"build.option=withvm\nbuild.with.vm.search.option=20\n", S::List, true, false, P::None},
        {"build.option=withvm\nbuild.with.vm.search.option=21\n", S::None, false, true, P::None},
        {"build.option=withvm\nbuild.with.vm.search.option=10\n", S::None, false, false, P::None},
        {"build.option=withoutvm\n", S::Standard, false, false, P::None},  // 10 is the default
        {"build.option=withoutvm\nbuild.without.vm.search.option=11\n", S::Standard, false, false,
         P::AfterSearch},
        {"build.option=withoutvm\nbuild.without.vm.search.option=12\n", S::None, false, false,
         P::Direct},
        {"build.option=withoutvm\nbuild.without.vm.search.option=20\n", S::None, false, false,
         P::None},
        {"build.option=WithVM\n", S::None, false, false, P::None},  // compared exactly
        {"", S::None, false, false, P::None},
        {"build.option=withvm\nbuild.with.vm.search.option=21abc\n", S::None, false, true, P::None},
    };
    // Fields are checked separately, each tagged with the input text, so a failing row names
    // itself.
    for (const Case& c : cases) {
        const BuildPolicy policy = ReadBuildPolicy(Build(c.lines));
        EXPECT_EQ(policy.search, c.search) << c.lines;
        EXPECT_EQ(policy.resourceAfterSearch, c.resourceAfterSearch) << c.lines;
        EXPECT_EQ(policy.resourceOnly, c.resourceOnly) << c.lines;
        EXPECT_EQ(policy.pack, c.pack) << c.lines;
    }
}

TEST(BuildPolicy, TheSpecificationSearchNeedsTrueAndACount) {
    // Capital "TRUE", a zero or negative count and a missing count, which defaults to 0, all
    // disable the search.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"build.jvmspec.applicable=true\nbuild.jvmspec.total.num=1\n", true},
        {"build.jvmspec.applicable=true\nbuild.jvmspec.total.num=0\n", false},
        {"build.jvmspec.applicable=true\n", false},
        {"build.jvmspec.applicable=TRUE\nbuild.jvmspec.total.num=2\n", false},
        {"build.jvmspec.applicable=true\nbuild.jvmspec.total.num=-1\n", false},
    };
    // A withvm option is prefixed only for realism; specSearch is computed before the option is
    // looked at.
    for (const auto& [lines, enabled] : cases)
        EXPECT_EQ(ReadBuildPolicy(Build("build.option=withvm\n" + lines)).specSearch, enabled) << lines;
}

TEST(SelectionRules, BitnessFilterOfThePlatformValue) {
    EXPECT_TRUE(BitnessRefused(0, 1));
    EXPECT_FALSE(BitnessRefused(1, 1));
    EXPECT_TRUE(BitnessRefused(1, 3));
    EXPECT_FALSE(BitnessRefused(0, 3));
    // Platforms other than 1 and 3, including out-of-range ones, refuse neither bitness.
    for (int platform : {0, 2, 4, -1}) {
        EXPECT_FALSE(BitnessRefused(0, platform)) << platform;
        EXPECT_FALSE(BitnessRefused(1, platform)) << platform;
    }
}

TEST(SelectionRules, CandidateOrderAndTheChosenCandidate) {
    const VmRank jdk8x86{0, JavaVersion(8, 0, 201)};
    const VmRank jdk7x64{1, JavaVersion(7, 0, 80)};
    const VmRank jdk11x86{0, JavaVersion(11, 0, 2)};
    // Without the platform restriction a 64-bit VM outranks every 32-bit one.
    EXPECT_TRUE(ComesBefore(jdk8x86, jdk7x64, false));
    EXPECT_FALSE(ComesBefore(jdk7x64, jdk8x86, false));
    EXPECT_TRUE(ComesBefore(jdk8x86, jdk11x86, false));
    // A VM never comes before itself, so the order is strict.
    EXPECT_FALSE(ComesBefore(jdk8x86, jdk8x86, false));
    // With the restriction the 32-bit 1.8 VM outranks the 64-bit 1.7 one despite bitness.
    EXPECT_TRUE(ComesBefore(jdk7x64, jdk8x86, true));

    struct Case {
        std::vector<VmRank> candidates;
        std::wstring jvmHigh;
        bool restricted;
        std::optional<size_t> chosen;
    };
    const std::vector<Case> cases = {
        {{}, L"", false, std::nullopt},
        {{jdk8x86, jdk7x64}, L"", false, 1},   // platform 2: the 64-bit 1.7 VM
        {{jdk8x86, jdk11x86}, L"", true, 1},   // the highest version
        {{jdk8x86, jdk11x86}, L"1", true, 1},  // any value but "0" takes the highest
        {{jdk8x86, jdk11x86}, L"0", true, 0},  // "0": the first in search order
        {{jdk11x86, jdk8x86, jdk11x86}, L"", true, 0},  // of equals, the one found first
    };
    // The jvmHigh text and candidate count identify the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(ChosenCandidate(c.candidates, c.jvmHigh, c.restricted), c.chosen)
            << testing::PrintToString(c.jvmHigh) << " " << c.candidates.size();
}

TEST(SelectionRules, ThePlatformValueChoosesTheSpecificationList) {
    struct Case {
        int platform;
        bool has32, has64;
        std::optional<bool> sixtyFour;
    };
    // Rows check the fallbacks of platforms 0 and 1, the missing fallback of 2 and 3, and the
    // unknown platform 4.
    const std::vector<Case> cases = {
        {0, true, true, true},    {0, true, false, false}, {0, false, false, std::nullopt},
        {1, true, true, false},   {1, false, true, true},  {2, true, true, true},
        {2, true, false, std::nullopt}, {3, true, true, false}, {3, false, true, std::nullopt},
        {4, true, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChosenSpecList(c.platform, c.has32, c.has64), c.sixtyFour)
            << c.platform << c.has32 << c.has64;
}

TEST(SelectionReport, VersionsAsJavaWritesThem) {
    EXPECT_EQ(VersionText(JavaVersion(8, 0, 201)), L"1.8.0_201");
    EXPECT_EQ(VersionText(JavaVersion(11, 0, 2)), L"11.0.2");
    // A default-constructed version prints as unknown rather than as zeros.
    EXPECT_EQ(VersionText(JavaVersion()), L"unknown version");
    std::vector<std::wstring> lines;
    // A report without a sink drops the line and calls nothing.
    SelectionReport().line(L"nothing");
    // The sink receives the line with the "VM search: " prefix added.
    SelectionReport([&lines](const std::wstring& line) { lines.push_back(line); }).line(L"x");
    EXPECT_EQ(lines, std::vector<std::wstring>{L"VM search: x"});
}

}  // namespace
