#pragma once
// The rules that turn a ZIP entry of a VM pack into a file below a base folder: its name, its
// attributes and its times. Pure functions of the entry's fields, so they build and are tested
// natively too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pack_entry {

// The Windows file attribute bits an entry can carry.
inline constexpr std::uint32_t ReadOnly = 0x01;
inline constexpr std::uint32_t Hidden = 0x02;
inline constexpr std::uint32_t System = 0x04;
inline constexpr std::uint32_t Folder = 0x10;
inline constexpr std::uint32_t Archive = 0x20;

// Longest entry name, in wide characters, that is unpacked.
inline constexpr std::size_t MaxNameLength = 260;

// The name with everything removed that would anchor it elsewhere, repeated until nothing
// changes: a leading drive prefix (any character followed by ":"), a leading "\" or "/", and
// everything up to and including the first "\..\" (else "\../", "/../" or "/..\").
std::wstring CleanName(std::wstring name);

// Whether a cleaned name can be placed below its base folder. Refused: a part that Windows reads
// as a parent folder (".." and the like: a part of only dots and blanks other than "."), a part
// holding ":" (a drive or an alternate data stream) and a part naming a device (CON, NUL, COM1,
// ... with or without an extension). Such an entry is skipped rather than placed elsewhere.
bool IsPlaceable(const std::wstring& cleanedName);

// The Windows attributes of an entry. For entries made on MS-DOS-like hosts (host system 0, 7,
// 11 or 14 in the high byte of version-made-by) the read-only, hidden, system, folder and
// archive bits of the external attributes; for any other host the archive bit, the folder bit
// from bit 30 (the Unix folder type) and read-only when bit 23 (owner write) is clear.
std::uint32_t Attributes(std::uint16_t versionMadeBy, std::uint32_t externalAttributes);

// The times of the extended timestamp field ("UT", id 0x5455), in seconds since 1970 (UTC).
// Each is present when the field's flags name it and its four bytes are there.
struct ExtendedTimes {
    std::optional<std::int64_t> modified;
    std::optional<std::int64_t> accessed;
    std::optional<std::int64_t> created;
};
// Looks for the field in an entry's extra field data; all empty when there is none.
ExtendedTimes ExtendedTimestamps(std::string_view extraField);

}  // namespace pack_entry
