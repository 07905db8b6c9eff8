/*
 * Answers the launcher's file-system questions on Windows with direct Win32 calls. The queries
 * share no state, and each failure becomes Missing, nothing, an empty string or false. The path
 * queries use fixed buffers of MAX_PATH characters, so a longer result is refused rather than
 * retried with a larger buffer.
 */
#include "FileSystem.h"

#include "ScopedHandle.h"

namespace filesystem_query {

Kind kindOf(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::Missing;
    // Anything that exists and lacks the directory attribute counts as a File.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Directory : Kind::File;
}

std::optional<unsigned long long> fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    // Joins the two 32-bit halves of the size. For example, high 1 and low 0 give 4294967296
    // bytes.
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::wstring> fullPathName(const std::wstring& path) {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    // On success the length excludes the terminator, so it is at most 259. When the buffer is too
    // small, the call returns the size it needs, which is larger, so the same test refuses it.
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::wstring(buffer, length);
}

std::optional<std::wstring> longPathName(const std::wstring& path) {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetLongPathNameW(path.c_str(), buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::wstring(buffer, length);
}

std::wstring currentDirectory() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    // A failure and a result too long for the buffer both give an empty string.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return std::wstring(buffer, length);
}

bool setCurrentDirectory(const std::wstring& path) {
    return SetCurrentDirectoryW(path.c_str()) != FALSE;
}

}  // namespace filesystem_query

namespace filesystem_query {

std::optional<std::string> readFile(const std::wstring& path) {
    corvane::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char block[4096];
    for (;;) {
        DWORD got = 0;
        // A failed read discards everything read so far. A successful read of zero bytes marks the
        // end of the file.
        if (!ReadFile(file.get(), block, sizeof block, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        bytes.append(block, got);
    }
    return bytes;
}

}  // namespace filesystem_query
