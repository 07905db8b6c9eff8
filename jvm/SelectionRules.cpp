/*
 * Windows-free selection rules. ReadBuildPolicy turns the build properties into a BuildPolicy, and
 * BitnessRefused filters VMs by platform value. ComesBefore and ChosenCandidate rank list-search
 * candidates, and ChosenSpecList picks which bitness list of the specification search supplies the
 * VM.
 */
#include "SelectionRules.h"

BuildPolicy ReadBuildPolicy(const PropertySet& build) {
    BuildPolicy policy;
    policy.option = build.readString(build_keys::Option);
    policy.specCount = build.readInteger(build_keys::SpecCount);
    // Both conditions are needed: a count of 0 or below disables the search even when applicable
    // is "true".
    policy.specSearch =
        build.readString(build_keys::SpecApplicable) == L"true" && policy.specCount >= 1;
    if (policy.option == L"withvm") {
        policy.searchOption = build.readInteger(build_keys::WithVmSearchOption);
        // The key defaults to 20, so a withvm build with no search option gets the list search
        // with the bundled runtime as fallback; values other than 20 and 21 leave every field off.
        if (policy.searchOption == 20) {
            policy.search = BuildPolicy::Search::List;
            policy.resourceAfterSearch = true;
        } else if (policy.searchOption == 21) {
            policy.resourceOnly = true;
        }
    } else if (policy.option == L"withoutvm") {
        policy.searchOption = build.readInteger(build_keys::WithoutVmSearchOption);
        // 10, the default, only searches; 11 searches and then downloads; 12 downloads without any
        // search.
        if (policy.searchOption == 10 || policy.searchOption == 11)
            policy.search = BuildPolicy::Search::Standard;
        if (policy.searchOption == 11) policy.pack = BuildPolicy::Pack::AfterSearch;
        if (policy.searchOption == 12) policy.pack = BuildPolicy::Pack::Direct;
    }
    return policy;
}

bool BitnessRefused(std::int32_t is64Bit, std::int32_t platform) {
    // is64Bit is compared with exactly 0 and 1, so any other value is never refused.
    return (is64Bit == 1 && platform == 3) || (is64Bit == 0 && platform == 1);
}

bool ComesBefore(const VmRank& a, const VmRank& b, bool platformRestricted) {
    if (a.is64Bit == b.is64Bit) return a.version < b.version;
    // Across bitness only b decides: with the restriction, a comes first exactly when b is 32-bit.
    return platformRestricted ? b.is64Bit == 0 : b.is64Bit == 1;
}

std::optional<size_t> ChosenCandidate(const std::vector<VmRank>& candidates,
                                      const std::wstring& jvmHigh, bool platformRestricted) {
    if (candidates.empty()) return std::nullopt;
    // Exact "0" takes the first in search order without ranking.
    if (jvmHigh == L"0") return 0;
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (ComesBefore(candidates[best], candidates[i], platformRestricted)) best = i;
    return best;
}

std::optional<bool> ChosenSpecList(std::int32_t platform, bool has32, bool has64) {
    switch (platform) {
        // Platform 0 prefers 64-bit with a 32-bit fallback, 1 the reverse, while 2 and 3 take one
        // list with no fallback.
        case 0: return has64 ? std::optional(true) : has32 ? std::optional(false) : std::nullopt;
        case 1: return has32 ? std::optional(false) : has64 ? std::optional(true) : std::nullopt;
        case 2: return has64 ? std::optional(true) : std::nullopt;
        case 3: return has32 ? std::optional(false) : std::nullopt;
        default: return std::nullopt;
    }
}
