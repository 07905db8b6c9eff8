#include "PackUnpacker.h"

#include "FilePath.h"
#include "PackArchive.h"
#include "PackEntryRules.h"
#include "ScopedHandle.h"
#include "win32.h"

#include <optional>
#include <vector>

namespace {

constexpr DWORD WriteBlock = 16384;

// The stored name as a wide string: read as UTF-8, at most pack_entry::MaxNameLength characters.
// Nothing when it is empty or longer (cutting it short could name another file).
std::optional<std::wstring> WideName(const std::string& stored) {
    if (stored.empty()) return std::nullopt;
    wchar_t buffer[pack_entry::MaxNameLength];
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, stored.data(),
                                             static_cast<int>(stored.size()), buffer,
                                             static_cast<int>(pack_entry::MaxNameLength));
    if (length <= 0) return std::nullopt;
    return std::wstring(buffer, static_cast<std::size_t>(length));
}

std::wstring FullPathOf(const std::wstring& path) {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                            buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) return {};
    return std::wstring(buffer.data(), length);
}

// The place of a cleaned entry name below the base folder, or nothing when the name is refused.
// Besides the name rules, the full path Windows makes of it must still lie inside the base.
std::optional<std::wstring> PlaceBelow(const std::wstring& base, std::wstring name) {
    if (!pack_entry::IsPlaceable(name)) return std::nullopt;
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    std::wstring root = base;
    if (!root.empty() && root.back() == L'\\') root.pop_back();
    const std::wstring path = root + L"\\" + name;
    const std::wstring fullRoot = FullPathOf(root);
    const std::wstring full = FullPathOf(path);
    if (fullRoot.empty() || full.size() < fullRoot.size() ||
        full.compare(0, fullRoot.size(), fullRoot) != 0 ||
        (full.size() > fullRoot.size() && full[fullRoot.size()] != L'\\'))
        return std::nullopt;
    return path;
}

// Removes a file, read-only or not.
void RemoveFile(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

FILETIME FromUnixTime(std::int64_t seconds) {
    // 100-nanosecond intervals since 1601-01-01.
    const auto ticks = static_cast<std::uint64_t>((seconds + 11644473600LL) * 10000000LL);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

struct EntryTimes {
    FILETIME created{}, accessed{}, modified{};
};

// All three times from the DOS date and time, taken as local time; each replaced by the matching
// time of the extended timestamp field when it carries one.
EntryTimes TimesOf(const PackEntry& entry, const std::string& localExtra) {
    FILETIME local{}, dos{};
    ::DosDateTimeToFileTime(static_cast<WORD>(entry.dosDateTime >> 16),
                            static_cast<WORD>(entry.dosDateTime & 0xFFFF), &local);
    ::LocalFileTimeToFileTime(&local, &dos);
    EntryTimes times{dos, dos, dos};
    pack_entry::ExtendedTimes extended = pack_entry::ExtendedTimestamps(localExtra);
    if (!extended.modified) extended = pack_entry::ExtendedTimestamps(entry.extraField);
    if (extended.modified) times.modified = FromUnixTime(*extended.modified);
    if (extended.accessed) times.accessed = FromUnixTime(*extended.accessed);
    if (extended.created) times.created = FromUnixTime(*extended.created);
    return times;
}

// Copies the open entry's data into the file; false on a write error or damaged data.
bool CopyData(PackArchive& archive, HANDLE file) {
    std::vector<char> block(WriteBlock);
    for (;;) {
        const int read = archive.read(block.data(), WriteBlock);
        if (read < 0) return false;
        if (read == 0) return true;
        DWORD written = 0;
        if (!::WriteFile(file, block.data(), static_cast<DWORD>(read), &written, nullptr) ||
            written != static_cast<DWORD>(read))
            return false;
    }
}

// Writes the current entry as a file at `path`; false when that cannot be done whole.
bool WriteFileEntry(PackArchive& archive, const PackEntry& entry, const std::wstring& path,
                    std::uint32_t attributes) {
    CreateFolderChain(FilePath(path).parent(L""));
    // An existing file is removed first, whatever its attributes (a read-only, hidden or system
    // file refuses CREATE_ALWAYS), so that the new one gets the entry's attributes.
    if (FilePath(path).exists() && !FilePath(path).isDirectory()) RemoveFile(path);
    const DWORD fileAttributes =
        attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_ARCHIVE);
    corvane::KernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_ALWAYS,
                                             fileAttributes ? fileAttributes : FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
    if (!file) return false;
    bool whole = archive.open();
    if (whole) {
        const std::string localExtra = archive.localExtraField();
        whole = CopyData(archive, file.get());
        whole = archive.close() && whole;
        if (whole) {
            const EntryTimes times = TimesOf(entry, localExtra);
            ::SetFileTime(file.get(), &times.created, &times.accessed, &times.modified);
        }
    }
    file.Reset();
    if (!whole) RemoveFile(path);
    return whole;
}

void UnpackEntry(PackArchive& archive, const std::wstring& base) {
    const std::optional<PackEntry> entry = archive.entry();
    if (!entry) return;
    const std::optional<std::wstring> name = WideName(entry->name);
    if (!name) return;
    const std::uint32_t attributes =
        pack_entry::Attributes(entry->versionMadeBy, entry->externalAttributes);
    const bool folder = name->back() == L'/' || name->back() == L'\\' ||
                        (attributes & pack_entry::Folder) != 0;
    const std::optional<std::wstring> path = PlaceBelow(base, pack_entry::CleanName(*name));
    if (!path) return;
    if (folder) {
        CreateFolderChain(*path);
    } else {
        WriteFileEntry(archive, *entry, *path, attributes);
    }
}

}  // namespace

bool CreateFolderChain(const std::wstring& folder) {
    if (folder.empty()) return false;
    // Every prefix that ends before a backslash, then the whole path; the drive or share at the
    // start simply exists already.
    for (std::size_t at = folder.find(L'\\', 1); at != std::wstring::npos;
         at = folder.find(L'\\', at + 1))
        ::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return FilePath(folder).isDirectory();
}

void UnpackEntries(PackArchive& archive, const std::wstring& base) {
    for (bool more = archive.first(); more; more = archive.next()) UnpackEntry(archive, base);
}

bool UnpackPack(const std::wstring& pack, const std::wstring& target) {
    const std::wstring intermediate = FilePath(pack).parent() + L"\\downloadIntermediary";
    ::CreateDirectoryW(intermediate.c_str(), nullptr);
    {
        PackArchive outer(pack);
        if (!outer.isOpen()) return false;
        UnpackEntries(outer, intermediate);
    }
    const std::wstring runtime = intermediate + L"\\vm.zip";
    {
        PackArchive inner(runtime);
        if (!inner.isOpen() || target.empty()) return false;
        UnpackEntries(inner, target);
    }
    RemoveFile(runtime);
    RemoveFile(intermediate + L"\\vm.properties");
    ::RemoveDirectoryW(intermediate.c_str());
    return true;
}
