#pragma once
// The Java VMs installed on the machine: those registered under the JavaSoft and IBM registry
// keys and those found in the folders of PATH. Built once per process, then only read.
#include "JavaVm.h"
#include "SelectionReport.h"
#include "Wow64Queries.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VmInventory {
public:
    using Entries = std::vector<std::unique_ptr<JavaVm>>;

    // The process-wide inventory, built by the first call from the registry, the PATH of the
    // launcher's environment and the running system's WOW64 answers; later calls return it
    // unchanged whatever they pass (the report hears of the building only).
    static const VmInventory& Get(std::int32_t platform, const std::wstring& jvmHigh,
                                  const SelectionReport& report = SelectionReport());

    // A new inventory. jvmHigh exactly "0" scans PATH before the registry, anything else after
    // it. The platform restriction is set for the platform values 1 and 3. Registry keys and
    // subkeys that cannot be read are skipped; entries equal to an earlier one are dropped.
    //
    // The registry is read in the process's own view first, then, on 64-bit Windows, in the
    // other one: a 32-bit process reads the 32-bit view (is64Bit 0) and then the 64-bit view
    // (is64Bit 1); a 64-bit process the 64-bit view (is64Bit 1) and then the 32-bit view
    // (is64Bit 0). Some registries (Wine's) show a key of the 64-bit view also through the 32-bit
    // view when that view has no key of its own; the duplicate that gives is dropped, and the
    // VM keeps the bitness of the view read first. An executable on PATH counts as 64-bit when
    // the machine is 64-bit and the image is x64, and on 64-bit Windows the 32-bit system folder
    // is searched after PATH.
    //
    // The report gets one line per registry key and view, per skipped subkey, per PATH folder and
    // per dropped duplicate.
    static VmInventory Build(std::int32_t platform, const std::wstring& jvmHigh,
                             const std::vector<std::wstring>& pathFolders,
                             const Wow64Queries& wow64,
                             const SelectionReport& report = SelectionReport());

    const Entries& entries() const { return entries_; }
    bool platformRestricted() const { return platformRestricted_; }

private:
    void scanRegistry(const Wow64Queries& wow64, const SelectionReport& report);
    void scanPath(std::vector<std::wstring> folders, const Wow64Queries& wow64,
                  const SelectionReport& report);
    void removeDuplicates(const SelectionReport& report);

    Entries entries_;
    bool platformRestricted_ = false;
};

// The target of a file reached through a reparse point, as a drive-letter path: the file is
// mapped and the system asked for the mapped file's device path. Nothing when the file is empty
// (which is said on standard output), cannot be mapped, or its device has no drive letter. The
// path reaches the system as UTF-16 (CreateFileW), so a name in any script resolves.
std::optional<std::wstring> ResolveLink(const std::wstring& path);

