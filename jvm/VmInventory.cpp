/*
 * Builds the list of installed Java VMs. Build runs scanRegistry and scanPath, in an order picked
 * by jvmHigh, and then removeDuplicates; each of these works on entries_. Get keeps the first
 * built inventory in a function-local static. Registry entries come from each subkey of six fixed
 * keys, read in both views on a 64-bit machine. PATH entries come from fixed executable names in
 * each folder, followed through reparse points and described by VmExecutable. Each entry records
 * its origin, which the report quotes when a later duplicate is dropped.
 */
#include "VmInventory.h"

#include "Console.h"
#include "Environment.h"
#include "Exceptions.h"
#include "ExecutableFile.h"
#include "RegistryKey.h"
#include "ScopedHandle.h"
#include "VmExecutable.h"

#include <psapi.h>

#include <array>
#include <cwctype>
#include <limits>

namespace {

struct RegistryLocation {
    const wchar_t* vendor;
    const wchar_t* key;
    VmKind kind;
};

// The table order is the entry order within one registry view, and the kind comes from the key an
// entry is listed under, not from the installation.
constexpr std::array<RegistryLocation, 6> kRegistryLocations{{
    {L"Sun", L"SOFTWARE\\JavaSoft\\JDK", VmKind::JDK},
    {L"Sun", L"SOFTWARE\\JavaSoft\\JRE", VmKind::JRE},
    {L"Sun", L"SOFTWARE\\JavaSoft\\Java Development Kit", VmKind::JDK},
    {L"Sun", L"SOFTWARE\\JavaSoft\\Java Runtime Environment", VmKind::JRE},
    {L"IBM", L"SOFTWARE\\IBM\\Java2 Runtime Environment", VmKind::JRE},
    {L"IBM", L"SOFTWARE\\IBM\\Java Development Kit", VmKind::JDK},
}};

// Within a folder, executables are tried and listed in this order.
constexpr std::array<const wchar_t*, 5> kExecutableNames{
    L"\\java.exe", L"\\jre.exe", L"\\javaw.exe", L"\\jrew.exe", L"\\jview.exe"};

// The decimal number at the start of a registry string, 0 without digits; held at the largest
// 16-bit value when it is larger.
std::uint16_t LeadingMicro(const std::wstring& text) {
    // The loop stops as soon as the value passes 65535, so the 32-bit value never overflows. "12x"
    // gives 12, while "junk" and "" give 0.
    std::uint32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
        if (value > std::numeric_limits<std::uint16_t>::max())
            return std::numeric_limits<std::uint16_t>::max();
    }
    return static_cast<std::uint16_t>(value);
}

std::unique_ptr<JavaVm> NewVmForMajor(std::int32_t major) {
    // Major 0 (an unknown version) and major 1 both give an OldJavaVm.
    if (major <= 1) return std::make_unique<OldJavaVm>();
    return std::make_unique<ModernJavaVm>();
}

// One subkey of a Java key, named by its version; KeyException when a value is missing.
std::unique_ptr<JavaVm> VmFromSubkey(const RegistryKey& key, const std::wstring& name,
                                     const RegistryLocation& location, std::int32_t is64Bit) {
    RegistryKey subkey;
    subkey.openBelow(key, name, KEY_READ);
    // The subkey name supplies the major and update, and MicroVersion replaces the middle number:
    // "1.8.0_201" with MicroVersion "12x" becomes 8.12_201.
    const JavaVersion named = JavaVersion::Parse(name);
    const std::uint16_t micro =
        named.major() > 8 ? 0 : LeadingMicro(subkey.stringValue(L"MicroVersion"));
    auto vm = NewVmForMajor(named.major());
    vm->version = JavaVersion(named.major(), micro, named.update());
    vm->home = subkey.stringValue(L"JavaHome");
    vm->kind = location.kind;
    vm->is64Bit = is64Bit;
    vm->vendor = location.vendor;
    return vm;
}

std::wstring ViewName(std::int32_t is64Bit) { return is64Bit ? L" (64-bit view)" : L" (32-bit view)"; }

void ScanRegistryLocation(const RegistryLocation& location, REGSAM access, std::int32_t is64Bit,
                          VmInventory::Entries& entries, const SelectionReport& report) {
    const std::wstring place = L"registry HKEY_LOCAL_MACHINE\\" + std::wstring(location.key);
    RegistryKey key;
    std::vector<std::wstring> names;
    try {
        // If the key cannot be opened or enumerated, the report gets one line and this location is
        // skipped for this view only.
        key.open(HKEY_LOCAL_MACHINE, location.key, access);
        names = key.subkeyNames();
    } catch (const KeyException& error) {
        report.line(place + ViewName(is64Bit) + L": not read, " + error.message());
        return;
    }
    report.line(place + ViewName(is64Bit) + L": " + std::to_wstring(names.size()) + L" subkeys");
    for (const std::wstring& name : names) {
        const std::wstring subkeyPlace = place + L"\\" + name + ViewName(is64Bit);
        try {
            // A subkey that throws adds nothing, because push_back is never reached; the remaining
            // subkeys are still read.
            entries.push_back(VmFromSubkey(key, name, location, is64Bit));
            entries.back()->origin = subkeyPlace;
        } catch (const KeyException& error) {
            report.line(subkeyPlace + L": skipped, " + error.message());
        }
    }
}

// The path kept for one PATH candidate: the link target behind a reparse point, else the path.
std::optional<std::wstring> KeptPath(const std::wstring& candidate) {
    // A missing file yields nothing, and the folder then reports no Java executable.
    const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // If the link cannot be resolved, the candidate is dropped rather than kept under its own
    // path.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ResolveLink(candidate);
    return candidate;
}

std::unique_ptr<JavaVm> VmFromExecutable(const std::wstring& path, const Wow64Queries& wow64) {
    VmExecutable executable{FilePath(path)};
    // Microsoft entries take neither the version nor the bitness path below; those fields stay as
    // MicrosoftJavaVm sets them.
    if (executable.kind() == VmKind::MSJ) {
        auto vm = std::make_unique<MicrosoftJavaVm>();
        vm->home = executable.home();
        vm->vendor = executable.vendor();
        vm->kind = VmKind::MSJ;
        return vm;
    }
    // A copy in the system folder takes its version from the runtime's registry key. When that
    // key cannot be read the executable is listed with version zero, like any other executable
    // whose version nothing tells: one stray java.exe must not stop the whole search.
    JavaVersion version;
    try {
        version = executable.version();
    } catch (const KeyException&) {
    }
    // A zero version has major 0 and so becomes an OldJavaVm, as the tests' "Old ... 0.0_0"
    // entries show.
    auto vm = NewVmForMajor(version.major());
    vm->vendor = executable.vendor();
    vm->home = executable.home();
    vm->version = version;
    vm->kind = executable.kind();
    vm->is64Bit = Is64BitVm(path, wow64);
    return vm;
}

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(prefix[i])) return false;
    return true;
}

// "\Device\HarddiskVolume1\x\java.exe" becomes "C:\x\java.exe" for the drive whose device is
// "\Device\HarddiskVolume1". Some systems (Wine among them) answer with the object-manager
// form "\??\C:\x\java.exe" instead; that already holds the drive letter and is taken as it is.
std::optional<std::wstring> DrivePathOf(const std::wstring& devicePath) {
    const std::wstring dosDevices = L"\\??\\";
    if (devicePath.starts_with(dosDevices) && devicePath.size() > dosDevices.size() + 2 &&
        devicePath[dosDevices.size() + 1] == L':' && devicePath[dosDevices.size() + 2] == L'\\')
        return devicePath.substr(dosDevices.size());
    wchar_t drives[512] = {};
    const DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(drives)), drives);
    // GetLogicalDriveStringsW returns the needed length when the buffer is too small, so a length
    // of at least the buffer size means the list did not fit.
    if (length == 0 || length >= std::size(drives)) return std::nullopt;
    // The drive list holds strings ended by a zero each, and an empty string ends the list.
    for (const wchar_t* drive = drives; *drive != L'\0'; drive += std::wcslen(drive) + 1) {
        // The trailing backslash is left off because QueryDosDeviceW takes the bare drive name.
        const std::wstring letter(drive, 2);  // "C:"
        wchar_t device[MAX_PATH] = {};
        if (::QueryDosDeviceW(letter.c_str(), device, MAX_PATH) == 0) continue;
        const std::wstring deviceName = device;
        if (deviceName.empty() || !StartsWithIgnoringCase(devicePath, deviceName)) continue;
        // The device name must be followed by a backslash, so "\Device\HarddiskVolume1" does not
        // match "\Device\HarddiskVolume10\x".
        if (devicePath.size() <= deviceName.size() || devicePath[deviceName.size()] != L'\\')
            continue;
        return letter + devicePath.substr(deviceName.size());
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> ResolveLink(const std::wstring& path) {
    corvane::KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return std::nullopt;
    if (size.QuadPart == 0) {
        Console::instance().writeLine(STD_OUTPUT_HANDLE, L"Cannot map a file with a length of zero.");
        return std::nullopt;
    }
    // One byte is mapped and viewed, which is enough for GetMappedFileNameW to name the file
    // behind the address. The zero-length check above is needed because an empty file cannot give
    // that byte.
    corvane::KernelHandle mapping(::CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 1, nullptr));
    if (!mapping) return std::nullopt;
    corvane::MappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 1));
    if (!view) return std::nullopt;
    // The buffer holds one more character than GetMappedFileNameW is allowed to fill, and it
    // starts zeroed, so the name always ends with a zero.
    wchar_t devicePath[MAX_PATH + 1] = {};
    if (::GetMappedFileNameW(::GetCurrentProcess(), const_cast<void*>(view.get()), devicePath,
                             MAX_PATH) == 0)
        return std::nullopt;
    return DrivePathOf(devicePath);
}

const VmInventory& VmInventory::Get(std::int32_t platform, const std::wstring& jvmHigh,
                                    const SelectionReport& report) {
    // A function-local static is built once, on the first call, so the arguments of every later
    // call are ignored.
    static const VmInventory inventory = Build(platform, jvmHigh,
                                               Environment::instance().pathDirectories(),
                                               SystemWow64Queries(), report);
    return inventory;
}

VmInventory VmInventory::Build(std::int32_t platform, const std::wstring& jvmHigh,
                               const std::vector<std::wstring>& pathFolders,
                               const Wow64Queries& wow64, const SelectionReport& report) {
    VmInventory inventory;
    inventory.platformRestricted_ = platform == 1 || platform == 3;
    // Only the exact text "0" puts PATH first. Order matters because removeDuplicates keeps the
    // earlier of two equal entries.
    if (jvmHigh == L"0") {
        inventory.scanPath(pathFolders, wow64, report);
        inventory.scanRegistry(wow64, report);
    } else {
        inventory.scanRegistry(wow64, report);
        inventory.scanPath(pathFolders, wow64, report);
    }
    inventory.removeDuplicates(report);
    return inventory;
}

void VmInventory::scanRegistry(const Wow64Queries& wow64, const SelectionReport& report) {
    // own is 1 for a 64-bit process and 0 for a 32-bit one; it becomes the is64Bit of entries from
    // the process's own view.
    const std::int32_t own = wow64.SixtyFourBitProcess() ? 1 : 0;
    for (const RegistryLocation& location : kRegistryLocations)
        ScanRegistryLocation(location, KEY_READ, own, entries_, report);
    // A 32-bit machine has only one registry view, so one pass is enough.
    if (!MachineIs64Bit(wow64)) return;
    const REGSAM otherView = own ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    for (const RegistryLocation& location : kRegistryLocations)
        ScanRegistryLocation(location, KEY_READ | otherView, 1 - own, entries_, report);
}

void VmInventory::scanPath(std::vector<std::wstring> folders, const Wow64Queries& wow64,
                           const SelectionReport& report) {
    // folders is taken by value, so the system folder is appended to a copy and searched after
    // every PATH folder.
    if (MachineIs64Bit(wow64)) folders.push_back(wow64.SystemWow64Directory());
    // Folders are first searched and reported, and entries are built afterwards from the kept
    // pairs in the same order.
    std::vector<std::pair<std::wstring, std::wstring>> kept;  // folder, executable
    for (const std::wstring& folder : folders) {
        std::wstring found;
        for (const wchar_t* name : kExecutableNames) {
            if (auto path = KeptPath(folder + name)) {
                found += (found.empty() ? L"" : L", ") + *path;
                kept.emplace_back(folder, std::move(*path));
            }
        }
        report.line(L"PATH folder " + folder + L": " + (found.empty() ? L"no Java executable" : found));
    }
    for (const auto& [folder, path] : kept) {
        entries_.push_back(VmFromExecutable(path, wow64));
        // The origin names the folder, not the executable, so two executables of one folder share
        // it.
        entries_.back()->origin = L"PATH folder " + folder;
    }
}

void VmInventory::removeDuplicates(const SelectionReport& report) {
    Entries unique;
    for (auto& entry : entries_) {
        // Each entry is compared with every kept one and dropped on the first match, so earlier
        // entries always win.
        const JavaVm* seen = nullptr;
        for (const auto& earlier : unique)
            if (!seen && SameInstallation(*earlier, *entry)) seen = earlier.get();
        if (!seen) {
            unique.push_back(std::move(entry));
            continue;
        }
        // When the report is disabled, the DescribeVm text is never built.
        if (report.enabled())
            report.line(entry->origin + L": " + DescribeVm(*entry) + L": dropped, the same as " +
                        seen->origin);
    }
    // Dropped entries are destroyed here, together with the moved-from null pointers left in
    // entries_.
    entries_ = std::move(unique);
}
