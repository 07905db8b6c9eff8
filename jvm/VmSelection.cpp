/*
 * Chooses one Java VM for a launch and writes a line to the shared SelectionReport at each step.
 * SelectVm tries the VRX_VM switch first. If that gives no VM, it goes to ByBuildPolicy when build
 * properties are present, otherwise to StandardSearch. ByBuildPolicy sends each policy to the
 * bundled runtime, the JVM specification search, the list search, the standard search or a VM
 * pack. StandardSearch tries the recorded VM before the list search. ListSearch ranks the
 * candidates that CandidateSearch keeps for the valid-VM-list tokens and returns a copy of the
 * chosen one.
 */
#include "VmSelection.h"

#include "Console.h"
#include "FilePath.h"
#include "FileSystem.h"
#include "JvmSpecSearch.h"
#include "JvmValidation.h"
#include "SelectionRules.h"
#include "VmPack.h"

#include <vector>

namespace {

// The record of an executable the selection found by name, with the bitness it counts with.
std::unique_ptr<JavaVm> RecordFor(const std::wstring& path, const JavaOptions& options,
                                  const std::wstring& origin) {
    auto vm = RecordFromExplicitPath(path, options);
    // The record's bitness is replaced with what Is64BitVm reports for this path under the live
    // system WOW64 queries.
    vm->is64Bit = Is64BitVm(path, SystemWow64Queries());
    vm->origin = origin;
    return vm;
}

// Why a path does not name an executable file: "missing file", "a folder", "an empty file";
// empty when it does name one.
std::wstring NotAnExecutable(const std::wstring& path) {
    if (path.empty()) return L"no path";
    const FilePath file(path);
    if (!file.exists()) return L"missing file";
    if (file.isDirectory()) return L"a folder";
    // A size that cannot be read counts as zero, so such a file is reported as empty rather than
    // taken.
    if (filesystem_query::fileSize(path).value_or(0) == 0) return L"an empty file";
    return {};
}

// Splits on spaces and tabs and drops the empty pieces that runs of separators leave; for example
// "JDK  ALL\t" gives {"JDK", "ALL"}, since the second space yields a zero-length piece that is
// skipped.
std::vector<std::wstring> Tokens(const std::wstring& list) {
    std::vector<std::wstring> tokens;
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = list.find_first_of(L" \t", start);
        const size_t stop = end == std::wstring::npos ? list.size() : end;
        if (stop > start) tokens.push_back(list.substr(start, stop - start));
        // After the last piece, start passes the end by one; the loop condition then stops it.
        start = stop + 1;
    }
    return tokens;
}

// The bundled runtime: a record of the resource VM path, made even when that path is empty (the
// launch then fails with the process-creation error, which says more than "no VM").
std::unique_ptr<JavaVm> ResourceVm(const SelectionRequest& request, const JavaOptions& options,
                                   const SelectionReport& report) {
    const std::wstring path = ResourceVmPath(request.startDirectory);
    // The report names either the folder that was searched in vain or the path that is taken.
    report.line(L"resource folder: " + (path.empty() ? L"no bundled runtime below " + request.startDirectory
                                                     : path + L": taken"));
    return RecordFor(path, options, L"resource folder");
}

// Both build-policy branches that turn the specification search on go through here, so it runs
// instead of the list or standard search, not before it.
std::unique_ptr<JavaVm> SpecSearch(const SelectionRequest& request, const BuildPolicy& policy,
                                   const JavaOptions& options, const SelectionReport& report) {
    JvmSpecSearch search(*request.buildProperties,
                         request.properties.readInteger(keys::LauncherPlatform), options,
                         SystemWow64Queries(), report);
    return search.run(policy.specCount);
}

// A VM pack: its address must end in ".vm"; then it is downloaded, checked and unpacked.
std::unique_ptr<JavaVm> PackVm(const SelectionRequest& request, const PropertyKey& address,
                               const PropertyKey& checksumApplicable,
                               const PropertyKey& checksumValue, const JavaOptions& options,
                               const SelectionReport& report) {
    const PropertySet& build = *request.buildProperties;
    const std::wstring url = build.readString(address);
    // ends_with is case-sensitive, so an address ending in ".VM" is refused as well.
    if (!url.ends_with(L".vm")) {
        if (!request.silent) {
            // The console message is written only when not silent; the report line below is
            // written either way.
            Console::instance().writeLine(STD_OUTPUT_HANDLE, L"\nThe file specified is not a valid VM pack");
        }
        report.line(L"VM pack " + std::wstring(address.name) + L" \"" + url +
                    L"\": refused, the address does not end in .vm");
        return nullptr;
    }
    report.line(L"VM pack " + url + L": fetching");
    // The checksum keys are read from the same key set as the address, so one function serves both
    // the direct and the not-found pack keys.
    const VmPackRequest pack{url, build.readString(checksumApplicable),
                             build.readString(checksumValue), request.startDirectory,
                             request.silent};
    auto vm = ObtainVmFromPack(pack, options);
    // ObtainVmFromPack has already reported its own failure unless silent; only the origin or the
    // report line is added here.
    if (vm) vm->origin = L"VM pack " + url;
    else report.line(L"VM pack " + url + L": no VM");
    return vm;
}

std::unique_ptr<JavaVm> ByBuildPolicy(const SelectionRequest& request, const JavaOptions& options,
                                      const SelectionReport& report) {
    const BuildPolicy policy = ReadBuildPolicy(*request.buildProperties);
    report.line(L"build properties: build.option \"" + policy.option + L"\", search option " +
                std::to_wstring(policy.searchOption) + L", JVM specification search " +
                (policy.specSearch ? L"on (" + std::to_wstring(policy.specCount) + L")" : L"off"));
    std::unique_ptr<JavaVm> vm;
    // The resource-only policy wins over every search setting and skips the report lines of the
    // searches.
    if (policy.resourceOnly) return ResourceVm(request, options, report);
    if (policy.search == BuildPolicy::Search::List) {
        vm = policy.specSearch
                 ? SpecSearch(request, policy, options, report)
                 : ListSearch(request.properties, options,
                              VmInventory::Get(request.properties.readInteger(keys::LauncherPlatform),
                                               request.properties.readString(keys::JvmHigh), report),
                              report);
        // The bundled runtime is a fallback only in the list branch, and only when the list or
        // specification search found nothing.
        if (!vm && policy.resourceAfterSearch) vm = ResourceVm(request, options, report);
    } else if (policy.search == BuildPolicy::Search::Standard) {
        vm = policy.specSearch ? SpecSearch(request, policy, options, report)
                               : StandardSearch(request, options, report);
        // A pack after the search is tried only in the standard branch; the list branch never
        // reaches a pack.
        if (!vm && policy.pack == BuildPolicy::Pack::AfterSearch)
            vm = PackVm(request, build_keys::NotFoundUrl, build_keys::NotFoundChecksumApplicable,
                        build_keys::NotFoundChecksumValue, options, report);
    } else if (policy.pack == BuildPolicy::Pack::Direct) {
        vm = PackVm(request, build_keys::DirectUrl, build_keys::DirectChecksumApplicable,
                    build_keys::DirectChecksumValue, options, report);
    } else {
        // vm stays null, so SelectVm then reports "no VM chosen".
        report.line(L"build properties ask for nothing this launcher knows");
    }
    return vm;
}

}  // namespace

std::wstring ResourceVmPath(const std::wstring& startDirectory) {
    static constexpr const wchar_t* kPlaces[] = {
        L"\\Windows\\resource\\jre\\bin\\java.exe",
        L"\\Windows\\resource\\jre\\jre\\bin\\java.exe",
        L"\\Windows_Pure_64_Bit\\resource\\jre\\bin\\java.exe",
        L"\\Windows_Pure_64_Bit\\resource\\jre\\jre\\bin\\java.exe",
    };
    // Order decides: the first place that exists wins, so a runtime below Windows\resource\jre\bin
    // hides one below Windows_Pure_64_Bit.
    for (const wchar_t* place : kPlaces) {
        const std::wstring path = startDirectory + place;
        if (FilePath(path).exists()) return path;
    }
    return {};
}

std::unique_ptr<JavaVm> ListSearch(const PropertySet& properties, const JavaOptions& options,
                                   const VmInventory& inventory, const SelectionReport& report) {
    const std::int32_t platform = properties.readInteger(keys::LauncherPlatform);
    const std::wstring jvmHigh = properties.readString(keys::JvmHigh);
    const std::vector<JavaVm*> candidates = CandidateSearch(
        Tokens(properties.readString(keys::ValidVmList)), platform, options, inventory, report);
    std::vector<VmRank> ranks;
    // ranks is built in the same order as candidates, so the index ChosenCandidate returns picks
    // the matching candidate.
    for (const JavaVm* vm : candidates) ranks.push_back({vm->is64Bit, vm->version});
    const auto chosen = ChosenCandidate(ranks, jvmHigh, inventory.platformRestricted());
    report.line(L"list search: " + std::to_wstring(candidates.size()) + L" candidates" +
                (!chosen ? L"" : jvmHigh == L"0" ? L", the first taken (vrx.nl.jvm.high is 0)"
                                                 : L", the highest taken"));
    if (!chosen) return nullptr;
    // The candidates point into the inventory's records, so the chosen one is cloned to give the
    // caller a record of its own.
    return candidates[*chosen]->clone();
}

std::unique_ptr<JavaVm> StandardSearch(const SelectionRequest& request, const JavaOptions& options,
                                       const SelectionReport& report) {
    const std::wstring current = request.properties.readString(keys::CurrentVm);
    const bool namedExists = !request.namedVm.empty() && FilePath(request.namedVm).exists();
    // The recorded branch runs when either a recorded VM exists or the switch names something that
    // exists; with neither, only the list search runs.
    if (!current.empty() || namedExists) {
        // A folder named with VRX_VM stands in for the recorded VM (and finds nothing); an empty
        // file does not.
        const bool namedUsable =
            namedExists && (FilePath(request.namedVm).isDirectory() ||
                            filesystem_query::fileSize(request.namedVm).value_or(0) != 0);
        // For example, with VRX_VM naming an empty file, namedUsable is false and the recorded
        // vrx.nl.current.vm is used; with VRX_VM naming a folder, the folder becomes recorded and
        // is refused below.
        std::wstring recorded = namedUsable ? request.namedVm : current;
        // A relative path is resolved against the property file's folder: "jre\bin\java.exe" with
        // the folder scratch\app becomes scratch\app\jre\bin\java.exe.
        if (!FilePath(recorded).isAbsolute())
            recorded = request.propertyFileFolder + L"\\" + recorded;
        const std::wstring origin = namedUsable ? L"switch VRX_VM" : L"recorded vrx.nl.current.vm";
        const FilePath path(recorded);
        // This check only needs an existing non-folder, so an empty recorded file passes here,
        // unlike a switch path in SelectVm.
        if (path.exists() && !path.isDirectory()) {
            report.line(origin + L": " + recorded + L": taken");
            return RecordFor(recorded, options, origin);
        }
        // After the refusal is reported, control falls through to the list search.
        report.line(origin + L": " + recorded + L": " + NotAnExecutable(recorded));
    }
    return ListSearch(request.properties, options,
                      VmInventory::Get(request.properties.readInteger(keys::LauncherPlatform),
                                       request.properties.readString(keys::JvmHigh), report),
                      report);
}

std::unique_ptr<JavaVm> SelectVm(const SelectionRequest& request, const JavaOptions& options,
                                 const SelectionReport& report) {
    std::unique_ptr<JavaVm> vm;
    // The switch is checked before any build properties, so a usable VRX_VM path means
    // ByBuildPolicy never runs.
    if (!request.namedVm.empty()) {
        // An empty file is no Java executable: it is passed over like a missing one.
        const std::wstring problem = NotAnExecutable(request.namedVm);
        report.line(L"switch VRX_VM: " + request.namedVm + L": " + (problem.empty() ? L"taken" : problem));
        if (problem.empty()) vm = RecordFor(request.namedVm, options, L"switch VRX_VM");
    }
    // With build properties present, StandardSearch is reached only through the policy's standard
    // branch.
    if (!vm) vm = request.buildProperties ? ByBuildPolicy(request, options, report)
                                          : StandardSearch(request, options, report);
    // With the report off, DescribeVm is not called at all.
    if (!report.enabled()) return vm;
    if (vm) report.line(L"chosen: " + DescribeVm(*vm) + L", from " + vm->origin);
    else report.line(L"no VM chosen");
    return vm;
}
