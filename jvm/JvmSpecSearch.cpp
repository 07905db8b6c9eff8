/*
 * Finds Java VMs from the specification files the build properties name, parsing each file into
 * one shared record and trying the folders its registry values and folder patterns point to. run
 * drives the loop: each specification's platform hints are expanded by ExpandWildcards and read
 * through OpenInEitherView, then its path hints are tried on every fixed drive or below the
 * installer path read from sea_loc. Every candidate goes through consider, which checks that the
 * file exists, runs the Java property check and files each accepted VM into list32_ or list64_ by
 * bitness. After the last specification, the platform value picks one list and run hands back its
 * first VM.
 */
#include "JvmSpecSearch.h"

#include "Exceptions.h"
#include "FilePath.h"
#include "FileSystem.h"
#include "JvmValidation.h"
#include "RegistryRoots.h"
#include "ScopedHandle.h"
#include "SelectionRules.h"
#include "VmExecutable.h"

#include <optional>

namespace {

// A key opened in the 64-bit registry view, else in the 32-bit one.
struct OpenedKey {
    corvane::RegistryKeyHandle handle;
    // The view the open succeeded in, used in report lines such as "(64-bit view)"; empty until an
    // open succeeds.
    const wchar_t* view = L"";
};

// The 64-bit view is tried before the 32-bit one, so a key present in both is read from the 64-bit
// view; nothing is returned only when both opens fail.
std::optional<OpenedKey> OpenInEitherView(HKEY root, const std::wstring& path) {
    static constexpr std::pair<REGSAM, const wchar_t*> kViews[] = {
        {KEY_READ | KEY_WOW64_64KEY, L"64-bit view"}, {KEY_READ | KEY_WOW64_32KEY, L"32-bit view"}};
    for (const auto& [access, view] : kViews) {
        // Each attempt starts with its own empty handle and view.
        OpenedKey key;
        if (::RegOpenKeyExW(root, path.c_str(), 0, access, key.handle.Receive()) == ERROR_SUCCESS) {
            key.view = view;
            return key;
        }
    }
    return std::nullopt;
}

// The subkey names of an open key, by index; names that cannot be read are left out.
std::vector<std::wstring> SubkeyNames(HKEY key) {
    DWORD count = 0;
    std::vector<std::wstring> names;
    // A failed query returns an empty list, which ExpandWildcards treats like a key with no
    // matching subkey.
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0; index < count; ++index) {
        // The buffer fits any registry key name (at most 255 characters); on success length comes
        // back without the terminating NUL, which is why the name is built with an explicit
        // length.
        wchar_t name[256] = {};
        DWORD length = 256;
        if (::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
            names.emplace_back(name, length);
    }
    return names;
}

// The folder a registry value names: its data read into a zeroed buffer of 510 bytes, up to the
// first NUL. Nothing when the value cannot be read.
std::optional<std::wstring> FolderFromValue(HKEY key, const std::wstring& valueName) {
    wchar_t data[256] = {};  // 510 bytes of data and a NUL the read never overwrites
    // A value longer than 510 bytes fails the read, so it counts as unreadable; the test's
    // 300-character JavaHome (600 bytes) takes this path.
    DWORD size = 510;
    if (::RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr,
                           reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Stops at the first NUL, dropping the terminator a string value stores and anything after it;
    // the value's type is not checked.
    return std::wstring(data);
}

// Two passes: the first call measures the wide length, the second fills a string of exactly that
// size. The whole byte string is converted, so embedded NUL bytes become NUL characters.
std::wstring FromUtf8(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), length);
    return text;
}

// The installer's path that the stub left in sea_loc: UTF-8 up to the first NUL. The line feed
// after the path stays; it goes with the last component, which the path hint search always
// removes. A byte-order mark, which the stub never writes, is skipped.
std::optional<std::wstring> InstallerPath(const std::wstring& seaLoc) {
    const auto bytes = filesystem_query::readFile(seaLoc);
    if (!bytes) return std::nullopt;
    std::wstring text = FromUtf8(*bytes);
    if (text.starts_with(L'\xFEFF')) text.erase(0, 1);
    // Without a NUL, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find(L'\0'));
}

const wchar_t* KindName(VmKind kind) {
    // Any kind other than JDK or JRE is shown as MSJ.
    return kind == VmKind::JDK ? L"JDK" : kind == VmKind::JRE ? L"JRE" : L"MSJ";
}

}  // namespace

std::wstring DescribeExecutable(const std::wstring& path, const Wow64Queries& wow64) {
    VmExecutable executable{FilePath(path)};
    JavaVersion version;
    // A version that cannot be read (KeyException) leaves the default JavaVersion, so the
    // description still has a version field.
    try {
        version = executable.version();
    } catch (const KeyException&) {
    }
    return L"(" + std::wstring(KindName(executable.kind())) + L" " + VersionText(version) + L", " +
           (Is64BitVm(path, wow64) ? L"64-bit" : L"32-bit") + L")";
}

JvmSpecSearch::JvmSpecSearch(const PropertySet& buildProperties, std::int32_t platform,
                             const JavaOptions& options, const Wow64Queries& wow64,
                             const SelectionReport& report)
    : buildProperties_(buildProperties),
      platform_(platform),
      options_(options),
      wow64_(wow64),
      report_(report) {}

// A count of zero reads no file and leaves both lists empty.
std::unique_ptr<JavaVm> JvmSpecSearch::run(int count) {
    for (int n = 0; n < count; ++n) {
        const std::wstring name = buildProperties_.get(build_keys::SpecName(n), L"");
        const std::wstring path = L"jvmspecs\\" + name;
        const auto bytes = filesystem_query::readFile(path);
        if (!bytes) throw FileException(path, L"could not open file for read");
        // Parsing into the one member record lets values such as JVM_EXE: carry over from earlier
        // files; the test's second file relies on this.
        spec_.parse(*bytes);
        // The absolute parent folder of the specification file; the property check looks for
        // Verify.jar there and uses it as the working directory.
        const std::wstring folder = FilePath(FilePath(path).fullPath(false).text()).parent();
        const std::wstring label = L"JVM specification " + std::to_wstring(n) + L" (" + path + L")";
        // Platform hints run before path hints, so within one file the registry finds come first
        // in each list.
        searchPlatformHints(spec_, folder, label);
        searchPathHints(spec_, folder, label);
    }
    // ChosenSpecList is told which lists are non-empty; an empty result means no list, true the
    // 64-bit list and false the 32-bit one.
    const auto chosen = ChosenSpecList(platform_, !list32_.empty(), !list64_.empty());
    report_.line(L"JVM specifications: " + std::to_wstring(list32_.size()) + L" 32-bit and " +
                 std::to_wstring(list64_.size()) + L" 64-bit VMs accepted; platform " +
                 std::to_wstring(platform_) +
                 (!chosen ? L" takes none" : *chosen ? L" takes the first 64-bit one"
                                                      : L" takes the first 32-bit one"));
    if (!chosen) return nullptr;
    // Hands over ownership of the earliest VM accepted into the chosen list.
    return std::move((*chosen ? list64_ : list32_).front());
}

std::vector<std::wstring> JvmSpecSearch::ExpandWildcards(const std::vector<std::wstring>& hints) {
    std::vector<std::wstring> expanded;
    for (const std::wstring& hint : hints) {
        const auto wildcard = SplitWildcardHint(hint);
        // Each stage runs only when the one before it succeeded, so a hint that is no wildcard,
        // names no root, or whose parent key opens in neither view falls through to the check
        // below.
        const auto root = wildcard ? RootFromName(wildcard->parent) : std::nullopt;
        const auto key = root ? OpenInEitherView(*root, wildcard->parentKeyPath) : std::nullopt;
        // Marks where this hint's expansions start, so the check below can tell whether this hint
        // added any.
        const size_t before = expanded.size();
        if (key) {
            for (const std::wstring& name : SubkeyNames(key->handle.get()))
                if (name.starts_with(wildcard->partialName))
                    expanded.push_back(wildcard->withSubkey(name));
        }
        if (expanded.size() == before) expanded.push_back(hint);
    }
    return expanded;
}

void JvmSpecSearch::searchPlatformHints(const JvmSpec& spec, const std::wstring& specFolder,
                                        const std::wstring& label) {
    // Hints are walked after expansion, so each matching subkey gets its own origin and report
    // line.
    for (const std::wstring& hint : ExpandWildcards(spec.platformHints)) {
        const std::wstring origin = label + L", platform hint " + hint;
        const auto root = RootFromName(hint);
        // A hint naming no root is reported and skipped before it is split.
        if (!root) {
            report_.line(origin + L": names no registry root");
            continue;
        }
        const PlatformHintParts parts = SplitPlatformHint(hint);
        const auto key = OpenInEitherView(*root, parts.keyPath);
        if (!key) {
            report_.line(origin + L": key not found in either registry view");
            continue;
        }
        const auto folder = FolderFromValue(key->handle.get(), parts.valueName);
        if (!folder) {
            report_.line(origin + L" (" + key->view + L"): value not readable");
            continue;
        }
        // The executable is the folder the value names plus the JVM_EXE: path, joined with a
        // backslash even when the folder already ends in one.
        consider(*folder + L"\\" + spec.jvmExe(), spec, specFolder,
                 origin + L" (" + key->view + L")");
    }
}

void JvmSpecSearch::searchPathHints(const JvmSpec& spec, const std::wstring& specFolder,
                                    const std::wstring& label) {
    for (const std::wstring& hint : spec.pathHints) {
        const std::wstring origin = label + L", path hint " + hint;
        // Level 0 means a folder tried on every fixed drive; a higher level means a folder
        // relative to the installer ("..\jre" gives 1).
        const int level = PathHintLevel(hint);
        if (level == 0) {
            const DWORD drives = ::GetLogicalDrives();
            // GetLogicalDrives returns a bit mask with bit 0 for A:; zero means the call failed,
            // and the exception ends the whole search.
            if (drives == 0)
                throw TerminalError(L"Could not get the logical drives for the windows system");
            for (int letter = 0; letter < 26; ++letter) {
                // For letter 2 this is "C:", and the candidate becomes C:\<hint>\<JVM_EXE: path>.
                const std::wstring drive{static_cast<wchar_t>(L'A' + letter), L':'};
                // Only drives that are present and of fixed type are tried; removable, network and
                // optical drives are skipped.
                if (!(drives & (1u << letter)) || ::GetDriveTypeW(drive.c_str()) != DRIVE_FIXED)
                    continue;
                consider(drive + L"\\" + hint + L"\\" + spec.jvmExe(), spec, specFolder,
                         origin + L" on drive " + drive);
            }
            continue;
        }
        // The stub leaves sea_loc in the working directory it unpacked, which the Java program's
        // working directory is a folder of.
        const std::wstring seaLoc = options_.workingDirectory.parent() + L"\\sea_loc";
        // sea_loc is read again for each installer-relative hint.
        const auto installer = InstallerPath(seaLoc);
        if (!installer) {
            report_.line(origin + L": no installer named, " + seaLoc + L" cannot be read");
            continue;
        }
        // With the installer C:\a\b\c\setup.exe, level 1 and the hint "..\jre", the folder is
        // C:\a\b\jre.
        consider(InstallerRelativeFolder(*installer, hint, level) + L"\\" + spec.jvmExe(), spec,
                 specFolder, origin + L" relative to the installer");
    }
}

// Each candidate gives one report line: missing, refused or accepted.
void JvmSpecSearch::consider(const std::wstring& candidate, const JvmSpec& spec,
                             const std::wstring& specFolder, const std::wstring& origin) {
    const FilePath path(candidate);
    if (!path.exists() || path.isDirectory()) {
        report_.line(origin + L": " + candidate + L": missing file");
        return;
    }
    const PropertyCheckVerdict verdict =
        CheckJavaProperties(specFolder, candidate, spec.javaProperties);
    if (!verdict.accepted) {
        // DescribeExecutable reads the executable's kind, version and bitness from disk, so it is
        // built only when the report is enabled.
        if (report_.enabled())
            report_.line(origin + L": " + candidate + L" " + DescribeExecutable(candidate, wow64_) +
                         L": refused by property check, " + verdict.reason);
        return;
    }
    // The record is built with the search's options; its bitness and origin are filled in here.
    auto vm = RecordFromExplicitPath(candidate, options_);
    vm->is64Bit = Is64BitVm(candidate, wow64_);
    vm->origin = origin;
    report_.line(origin + L": " + DescribeVm(*vm) + L": accepted");
    (vm->is64Bit == 1 ? list64_ : list32_).push_back(std::move(vm));
}
