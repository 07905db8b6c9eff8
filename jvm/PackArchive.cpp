/*
 * Wraps minizip's unz calls around one handle that the constructor opens and the destructor
 * closes. first() and next() pick the current entry, entry() reads its central-directory header,
 * and open(), localExtraField(), read() and close() work on that entry's data. So open() must
 * follow a successful first() or next(), and localExtraField() and read() must follow open().
 */
#include "PackArchive.h"

#include "unzip.h"
#ifdef _WIN32
#include "iowin32.h"
#endif

#include <filesystem>
#include <vector>

namespace {

// On Windows the Win32 wide file functions take the wide path as it is; elsewhere the path goes
// through std::filesystem::path to its narrow string.
unzFile Open(const std::wstring& path) {
#ifdef _WIN32
    zlib_filefunc64_def files;
    fill_win32_filefunc64W(&files);
    return unzOpen2_64(path.c_str(), &files);
#else
    return unzOpen64(std::filesystem::path(path).string().c_str());
#endif
}

}  // namespace

PackArchive::PackArchive(const std::wstring& path) : zip_(Open(path)) {}

PackArchive::~PackArchive() {
    // A failed open leaves zip_ null, so there is only something to close after a successful open.
    if (zip_ != nullptr) unzClose(zip_);
}

bool PackArchive::first() { return unzGoToFirstFile(zip_) == UNZ_OK; }

bool PackArchive::next() { return unzGoToNextFile(zip_) == UNZ_OK; }

std::optional<PackEntry> PackArchive::entry() const {
    unz_file_info64 info{};
    // The first call passes no buffers and only fills `info`, which gives the lengths of the name
    // and the extra field.
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    // One byte more than the stored length leaves minizip room for its terminating zero; for a
    // 12-byte name the buffer holds 13 bytes, and the assign below keeps only the 12.
    std::vector<char> name(info.size_filename + 1);
    std::vector<char> extra(info.size_file_extra + 1);
    if (unzGetCurrentFileInfo64(zip_, &info, name.data(), static_cast<uLong>(name.size()),
                                extra.data(), static_cast<uLong>(extra.size()), nullptr,
                                0) != UNZ_OK)
        return std::nullopt;
    PackEntry entry;
    entry.name.assign(name.data(), info.size_filename);
    // The high byte holds the host system that pack_entry::Attributes switches on.
    entry.versionMadeBy = static_cast<std::uint16_t>(info.version);
    entry.externalAttributes = static_cast<std::uint32_t>(info.external_fa);
    entry.dosDateTime = static_cast<std::uint32_t>(info.dosDate);
    entry.extraField.assign(extra.data(), info.size_file_extra);
    return entry;
}

bool PackArchive::open() { return unzOpenCurrentFile(zip_) == UNZ_OK; }

std::string PackArchive::localExtraField() const {
    // With no buffer the call returns the size of the local extra field; zero means there is none
    // and a negative value means an error, and both give an empty string.
    const int size = unzGetLocalExtrafield(zip_, nullptr, 0);
    if (size <= 0) return {};
    std::string extra(static_cast<std::size_t>(size), '\0');
    const int read = unzGetLocalExtrafield(zip_, extra.data(), static_cast<unsigned>(size));
    // A failed second read leaves the string empty rather than holding zeros.
    extra.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return extra;
}

int PackArchive::read(char* buffer, unsigned size) {
    return unzReadCurrentFile(zip_, buffer, size);
}

bool PackArchive::close() { return unzCloseCurrentFile(zip_) == UNZ_OK; }
