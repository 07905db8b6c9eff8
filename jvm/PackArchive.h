#pragma once
// A ZIP archive read with minizip: a VM pack, or the runtime archive inside it. Walks the entries
// in archive order and reads the data of one entry at a time. The file is opened by its wide path
// (minizip's Win32 file functions on Windows, its default ones with a UTF-8 path elsewhere).
#include <cstdint>
#include <optional>
#include <string>

struct PackEntry {
    std::string name;                  // the stored name, as bytes
    std::uint16_t versionMadeBy = 0;   // host system in the high byte
    std::uint32_t externalAttributes = 0;
    std::uint32_t dosDateTime = 0;     // DOS date in the high half, DOS time in the low half
    std::string extraField;            // the central directory's extra field
};

class PackArchive {
public:
    // Opens the file as a ZIP archive; isOpen() tells whether that worked.
    explicit PackArchive(const std::wstring& path);
    ~PackArchive();
    PackArchive(const PackArchive&) = delete;
    PackArchive& operator=(const PackArchive&) = delete;

    bool isOpen() const noexcept { return zip_ != nullptr; }

    // Moves to the first entry, or to the one after the current entry; false when there is none
    // (or the directory is damaged there).
    bool first();
    bool next();
    // The current entry's header; nothing when it cannot be read.
    std::optional<PackEntry> entry() const;

    // Opens the current entry's data; false when it cannot be read (damaged local header,
    // unknown compression method).
    bool open();
    // The extra field of the open entry's local header (it holds all of an entry's extended
    // times; the central directory's copy holds the modification time only).
    std::string localExtraField() const;
    // Reads up to `size` bytes of the open entry: the count read, 0 at its end, negative when its
    // data is damaged.
    int read(char* buffer, unsigned size);
    // Closes the open entry; false when its data was read whole and its CRC-32 does not match.
    bool close();

private:
    void* zip_ = nullptr;
};
