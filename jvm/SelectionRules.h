#pragma once
// The rules of the VM selection that need no Windows: the build policy read from the
// JVM specification properties, the bitness filter of the platform value, the order of candidates,
// and which list of the JVM specification search gives the VM.
#include "JavaVersion.h"
#include "PropertySet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The keys of the build properties ("jvmspecs\jvmspecs.properties") and their defaults.
namespace build_keys {
inline constexpr PropertyKey Option{L"build.option", L""};
inline constexpr PropertyKey WithVmSearchOption{L"build.with.vm.search.option", L"20"};
inline constexpr PropertyKey WithoutVmSearchOption{L"build.without.vm.search.option", L"10"};
inline constexpr PropertyKey SpecApplicable{L"build.jvmspec.applicable", L""};
inline constexpr PropertyKey SpecCount{L"build.jvmspec.total.num", L"0"};
inline constexpr PropertyKey NotFoundUrl{L"build.without.vm.not.found.download.url", L""};
inline constexpr PropertyKey DirectUrl{L"build.without.vm.direct.download.url", L""};
inline constexpr PropertyKey NotFoundChecksumApplicable{
    L"build.without.vm.not.found.download.url.md5Checksum.applicable", L""};
inline constexpr PropertyKey NotFoundChecksumValue{
    L"build.without.vm.not.found.download.url.md5Checksum.value", L""};
inline constexpr PropertyKey DirectChecksumApplicable{
    L"build.without.vm.dont.search.download.url.md5Checksum.applicable", L""};
inline constexpr PropertyKey DirectChecksumValue{
    L"build.without.vm.dont.search.download.url.md5Checksum.value", L""};
// The file name of specification n inside "jvmspecs".
inline std::wstring SpecName(int n) { return L"build.jvmspec." + std::to_wstring(n); }
}  // namespace build_keys

// What an installer built with JVM specifications asks the launcher to do.
struct BuildPolicy {
    enum class Search {
        None,      // nothing is searched
        List,      // "withvm": the JVM specification search when enabled, else the list search
        Standard,  // "withoutvm": the JVM specification search when enabled, else the standard search
    };
    enum class Pack {
        None,
        AfterSearch,  // when the search finds nothing: the VM pack of the not-found address
        Direct,       // instead of any search: the VM pack of the direct address
    };
    Search search = Search::None;
    bool specSearch = false;     // "build.jvmspec.applicable" is "true" and the count is 1 or more
    int specCount = 0;
    bool resourceAfterSearch = false;  // withvm 20: the bundled runtime when the search finds nothing
    bool resourceOnly = false;         // withvm 21: the bundled runtime, nothing searched
    Pack pack = Pack::None;
    std::wstring option;        // "build.option" as written, for the selection report
    std::int32_t searchOption = 0;  // the search option of that build option
};

// Reads the policy from the build properties: "build.option" compared exactly, then the search
// option of "withvm" (20, 21) or "withoutvm" (10, 11, 12). Any other combination does nothing.
BuildPolicy ReadBuildPolicy(const PropertySet& build);

// The platform value refuses a VM of this bitness: 1 refuses 32-bit VMs, 3 refuses 64-bit VMs,
// every other value refuses none.
bool BitnessRefused(std::int32_t is64Bit, std::int32_t platform);

// What the candidate order looks at.
struct VmRank {
    std::int32_t is64Bit = 0;
    JavaVersion version;
};

// True when `a` comes before `b`: within one bitness by version; across bitness, without the
// platform restriction a 64-bit VM outranks every 32-bit VM, with it a 32-bit VM outranks every
// 64-bit one (the restriction leaves candidates of one bitness only, so that case does not arise
// from a search).
bool ComesBefore(const VmRank& a, const VmRank& b, bool platformRestricted);

// The index of the candidate the list search takes: the first when "vrx.nl.jvm.high" is exactly
// "0", else the highest in the candidate order. Of candidates that compare equal, the one found
// first (earliest token, then inventory order) is taken, since that order is the installer's
// preference. Nothing when there are no candidates.
std::optional<size_t> ChosenCandidate(const std::vector<VmRank>& candidates,
                                      const std::wstring& jvmHigh, bool platformRestricted);

// Which list of the JVM specification search gives the VM, by platform value: 0 the 64-bit list
// (the 32-bit one when it is empty), 1 the 32-bit list (else the 64-bit one), 2 the 64-bit list,
// 3 the 32-bit list, any other value neither. Returns true for the 64-bit list, false for the
// 32-bit list, nothing for none or an empty list.
std::optional<bool> ChosenSpecList(std::int32_t platform, bool has32, bool has64);
