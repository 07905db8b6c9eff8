/*
 * Table-driven tests of the four entry rules; each failure message shows the input that failed.
 */
#include "PackEntryRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pack_entry;

// "\\\\server\\share\\y.txt" loses one leading separator per round, taking two rounds.
// "x\\..\\..\\y.txt" loses "x\\..\\" in round one and is then stable as "..\\y.txt". "C:" ends
// empty because the drive rule needs only two characters.
TEST(PackEntryRules, CleaningDropsDrivesLeadingSeparatorsAndUpwardParts) {
    const struct {
        const wchar_t* stored;
        const wchar_t* cleaned;
    } cases[] = {
        {L"bin\\java.exe", L"bin\\java.exe"},
        {L"bin/java.exe", L"bin/java.exe"},
        {L"C:\\x\\y.txt", L"x\\y.txt"},
        {L"C:x.txt", L"x.txt"},
        {L"\\\\server\\share\\y.txt", L"server\\share\\y.txt"},
        {L"/etc/passwd", L"etc/passwd"},
        {L"x\\..\\y.txt", L"y.txt"},
        {L"x/../y.txt", L"y.txt"},
        {L"x\\../y.txt", L"y.txt"},
        {L"x/..\\y.txt", L"y.txt"},
        {L"a\\b\\..\\c\\..\\d.txt", L"d.txt"},  // rounds until nothing changes
        {L"C:\\C:\\x", L"x"},
        {L"x\\..\\C:\\..\\..\\y", L"y"},
        {L"x\\..\\..\\y.txt", L"..\\y.txt"},  // IsPlaceable refuses it
        {L"../y.txt", L"../y.txt"},
        {L"", L""},
        {L"C:", L""},
    };
    // PrintToString shows the stored name, so a failing case can be told from the others.
    for (const auto& c : cases)
        EXPECT_EQ(CleanName(c.stored), c.cleaned) << ::testing::PrintToString(std::wstring(c.stored));
}

// Blank-only or dot-only parts such as " " and "..." count as upward, while a part that also holds
// letters, such as "a..b" or "c..", is accepted. The empty name is one empty part and is accepted.
TEST(PackEntryRules, NamesThatWouldLeaveTheFolderOrAreNotPlainAreRefused) {
    const struct {
        const wchar_t* name;
        bool placeable;
    } cases[] = {
        {L"bin\\java.exe", true},
        {L"jre/lib/rt.jar", true},
        {L"a..b\\c..", true},
        {L".hidden", true},
        {L".\\x.txt", true},
        {L"bin\\", true},
        {L"", true},
        {L"console.txt", true},
        {L"com10.txt", true},
        {L"..\\y.txt", false},
        {L"../y.txt", false},
        {L"x\\..", false},
        {L"x\\...\\y", false},   // Windows drops the trailing dots: ".." again
        {L"x\\.. \\y", false},
        {L"x\\ \\y", false},
        {L"x\\file.txt:stream", false},
        {L"x\\C:y", false},
        {L"CON", false},
        {L"bin\\nul.txt", false},
        {L"lib\\Aux", false},
        {L"com1.dll", false},
        {L"LPT9", false},
        {L"com\u00b9", false},
        {L"conout$", false},
        {L"PRN .txt", false},
    };
    // Each name is checked as it is given, without going through CleanName.
    for (const auto& c : cases)
        EXPECT_EQ(IsPlaceable(c.name), c.placeable) << ::testing::PrintToString(std::wstring(c.name));
}

// Host bytes 0x00, 0x07, 0x0B and 0x0E use the DOS bits; 0x03, 0x0A and 0x13 take the other
// branch.
TEST(PackEntryRules, AttributesFollowTheHostSystem) {
    // Unix modes shifted into the high 16 bits: a 0644 file, a 0444 file and a 0755 folder.
    constexpr std::uint32_t unixFile = 0100644u << 16;
    constexpr std::uint32_t unixReadOnly = 0100444u << 16;
    constexpr std::uint32_t unixFolder = 040755u << 16;
    const struct {
        std::uint16_t madeBy;
        std::uint32_t external;
        std::uint32_t attributes;
    } cases[] = {
        {0x0014, 0x20, Archive},
        {0x0014, 0x27, ReadOnly | Hidden | System | Archive},
        {0x0014, 0x10, Folder},
        {0x0014, 0xFFFFFFC8, 0},  // only the five DOS bits count
        {0x0714, 0x01, ReadOnly},
        {0x0B14, 0x02, Hidden},
        {0x0E14, 0x04, System},
        {0x031E, unixFile, Archive},
        {0x031E, unixReadOnly, Archive | ReadOnly},
        {0x031E, unixFolder, Archive | Folder},
        {0x031E, 0, Archive | ReadOnly},  // no owner-write bit at all
        {0x0A14, 0x20, Archive | ReadOnly},  // NTFS is not one of the DOS-like hosts
        {0x1314, unixFile | 0x01, Archive},
    };
    // Both the made-by value and the external attributes are printed in hex.
    for (const auto& c : cases)
        EXPECT_EQ(Attributes(c.madeBy, c.external), c.attributes)
            << std::hex << "made by 0x" << c.madeBy << ", external 0x" << c.external;
}

// Builds one extra-field record: the id and the data size, each as two bytes least significant
// first, then the data.
std::string Field(std::uint16_t id, const std::string& data) {
    std::string bytes;
    bytes += static_cast<char>(id & 0xFF);
    bytes += static_cast<char>(id >> 8);
    bytes += static_cast<char>(data.size() & 0xFF);
    bytes += static_cast<char>(data.size() >> 8);
    return bytes + data;
}

// A "UT" field: the flags byte, then each time as four bytes, least significant first.
std::string UtField(char flags, std::initializer_list<std::int32_t> times) {
    // The flags byte comes first, so an empty time list gives a record holding only the flags.
    std::string data(1, flags);
    for (std::int32_t seconds : times) {
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((static_cast<std::uint32_t>(seconds) >> (8 * i)) & 0xFF);
    }
    return Field(0x5455, data);
}

// The cases cover a "UT" record placed behind another record and records cut short. The 11-byte
// 0x7875 record is skipped by its size. "flags without data" names the modification time in a
// 1-byte record, so no time is read. The truncated case keeps 7 of the record's 9 bytes, so the
// record claims 5 data bytes while only 3 remain, and the walk stops with no times.
TEST(PackEntryRules, ExtendedTimestampsAreReadFromTheUtField) {
    // Info-ZIP's Unix owner field (uid and gid 1000) ahead of the timestamps.
    const std::string unixField =
        Field(0x7875, std::string("\x01\x04\xe8\x03\x00\x00\x04\xe8\x03\x00\x00", 11));
    // Flags 7 are the bits 1, 2 and 4 together, so all three times are read, in that order.
    const struct {
        const char* what;
        std::string extra;
        std::optional<std::int64_t> modified, accessed, created;
    } cases[] = {
        {"no extra field", "", {}, {}, {}},
        {"local header: all three", UtField(7, {981173106, 981173107, 981173108}), 981173106,
         981173107, 981173108},
        {"central directory: flags name three, data holds one", UtField(3, {981173106}),
         981173106, {}, {}},
        {"after another field", unixField + UtField(1, {-86400}), -86400, {}, {}},
        {"access time only", UtField(2, {1000}), {}, 1000, {}},
        {"flags without data", UtField(1, {}), {}, {}, {}},
        {"truncated field", UtField(1, {5}).substr(0, 7), {}, {}, {}},
        {"other fields only", unixField, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // Each time is compared on its own and labelled with the case's description.
        const ExtendedTimes times = ExtendedTimestamps(c.extra);
        EXPECT_EQ(times.modified, c.modified) << c.what;
        EXPECT_EQ(times.accessed, c.accessed) << c.what;
        EXPECT_EQ(times.created, c.created) << c.what;
    }
}

}  // namespace
