/*
 * Pure functions on the fields of one ZIP entry. Names go through CleanName first and then
 * IsPlaceable, which checks each part between separators. Attributes maps the external attributes
 * according to the host byte of version-made-by, and ExtendedTimestamps walks the records of the
 * extra field to find the "UT" record.
 */
#include "PackEntryRules.h"

#include "ALMemberName.h"

#include <array>

namespace pack_entry {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Windows drops trailing dots and blanks from a part, so ".. " and "..." lead where ".." does.
bool LeadsUpward(std::wstring_view part) {
    // Empty parts, from doubled or trailing separators, and "." stay inside the folder.
    if (part.empty() || part == L".") return false;
    return part.find_first_not_of(L". ") == std::wstring_view::npos;
}

// Assembles `width` bytes least significant first: the bytes 0x55 0x54 give 0x5455. The caller
// keeps `at + width` inside `bytes`.
std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::wstring CleanName(std::wstring name) {
    static constexpr std::array<std::wstring_view, 4> upward{L"\\..\\", L"\\../", L"/../",
                                                              L"/..\\"};
    for (;;) {
        // Each round only removes a leading part, so the name shrinks until a round changes
        // nothing, and that round returns it.
        const std::wstring before = name;
        // Index 1 being ":" strips any character before it: "C:x.txt" gives "x.txt".
        if (name.size() >= 2 && name[1] == L':') name.erase(0, 2);
        if (!name.empty() && IsSeparator(name[0])) name.erase(0, 1);
        for (std::wstring_view marker : upward) {
            const std::size_t at = name.find(marker);
            if (at != std::wstring::npos) {
                // The markers are tried in the listed order and the first one found is used, not
                // the one found earliest in the name; everything through it goes.
                name.erase(0, at + marker.size());
                break;
            }
        }
        if (name == before) return name;
    }
}

bool IsPlaceable(const std::wstring& cleanedName) {
    std::size_t start = 0;
    // The "<=" also checks the part after the last separator, even when it is empty; start becomes
    // size + 1 and the loop ends.
    while (start <= cleanedName.size()) {
        std::size_t end = start;
        while (end < cleanedName.size() && !IsSeparator(cleanedName[end])) ++end;
        const std::wstring_view part(cleanedName.data() + start, end - start);
        if (LeadsUpward(part) || part.find(L':') != std::wstring_view::npos || ALIsDeviceName(part))
            return false;
        start = end + 1;
    }
    return true;
}

std::uint32_t Attributes(std::uint16_t versionMadeBy, std::uint32_t externalAttributes) {
    // The host system is the high byte of version-made-by.
    switch (versionMadeBy >> 8) {
    case 0: case 7: case 11: case 14:
        // DOS-like hosts store the Windows bits directly, and the mask keeps those five only.
        return externalAttributes & (ReadOnly | Hidden | System | Folder | Archive);
    default: {
        std::uint32_t attributes = Archive;
        // A Unix mode sits in the high 16 bits: bit 30 is the folder type 040000 and bit 23 is the
        // owner-write bit 0200.
        if (externalAttributes & (1u << 30)) attributes |= Folder;
        if (!(externalAttributes & (1u << 23))) attributes |= ReadOnly;
        return attributes;
    }
    }
}

ExtendedTimes ExtendedTimestamps(std::string_view extra) {
    ExtendedTimes times;
    std::size_t at = 0;
    // Each record is a 2-byte id, a 2-byte size and its data; fewer than 4 remaining bytes end the
    // walk.
    while (at + 4 <= extra.size()) {
        const std::uint32_t id = Little(extra, at, 2);
        const std::size_t size = Little(extra, at + 2, 2);
        const std::size_t data = at + 4;
        // A record that claims more bytes than remain ends the walk with no times.
        if (data + size > extra.size()) break;
        if (id == 0x5455 && size >= 1) {
            const unsigned flags = static_cast<unsigned char>(extra[data]);
            std::size_t next = data + 1;
            // The flag bits 1, 2 and 4 are tested in the order the times follow in the data, so
            // the first missing time also drops any after it.
            for (auto [bit, time] : {std::pair{1u, &times.modified}, std::pair{2u, &times.accessed},
                                     std::pair{4u, &times.created}}) {
                if (!(flags & bit)) continue;
                // The central directory's copy carries the modification time only.
                if (next + 4 > data + size) break;
                *time = static_cast<std::int32_t>(Little(extra, next, 4));
                next += 4;
            }
            // Only the first "UT" record is read.
            return times;
        }
        at = data + size;
    }
    return times;
}

}  // namespace pack_entry
