/*
 * Answers the launcher's file-system questions on non-Windows builds with std::filesystem, while
 * taking and giving Windows-style paths. Each incoming path passes through toNative, which turns
 * backslashes into slashes. Each returned path passes through fromNative, which turns them back.
 * Errors arrive as std::error_code and become Missing, nothing, an empty string or false.
 */
#include "FileSystem.h"

#include <filesystem>

namespace filesystem_query {

namespace {

// Matches the 260-character buffer of the Win32 versions, so a path too long there is refused here
// too.
constexpr size_t kPathBuffer = 260;

std::filesystem::path toNative(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    return std::filesystem::path(path);
}

std::wstring fromNative(const std::filesystem::path& path) {
    std::wstring text = path.wstring();
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    return text;
}

}  // namespace

Kind kindOf(const std::wstring& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(toNative(path), ec);
    // A status error, such as a path running through a regular file, counts as Missing, like a
    // failing GetFileAttributesW.
    if (ec || !std::filesystem::exists(status)) return Kind::Missing;
    return std::filesystem::is_directory(status) ? Kind::Directory : Kind::File;
}

std::optional<unsigned long long> fileSize(const std::wstring& path) {
    std::error_code ec;
    const auto native = toNative(path);
    // Directories give nothing, as on Windows. Here other entries that are not regular files give
    // nothing as well.
    if (!std::filesystem::is_regular_file(native, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(native, ec);
    if (ec) return std::nullopt;
    return size;
}

std::optional<std::wstring> fullPathName(const std::wstring& path) {
    // An empty path is refused before std::filesystem::absolute sees it.
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const auto full = std::filesystem::absolute(toNative(path), ec).lexically_normal();
    if (ec) return std::nullopt;
    std::wstring text = fromNative(full);
    // A result of 260 characters or more is refused, just as a length at or above MAX_PATH is on
    // Windows.
    if (text.size() >= kPathBuffer) return std::nullopt;
    return text;
}

std::optional<std::wstring> longPathName(const std::wstring& path) {
    // There are no short names to expand, so an existing path comes back unchanged. Only its
    // existence is checked.
    if (kindOf(path) == Kind::Missing) return std::nullopt;
    return path;
}

std::wstring currentDirectory() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    return ec ? std::wstring() : fromNative(cwd);
}

bool setCurrentDirectory(const std::wstring& path) {
    std::error_code ec;
    std::filesystem::current_path(toNative(path), ec);
    return !ec;
}

}  // namespace filesystem_query

#include <fstream>
#include <sstream>

namespace filesystem_query {

std::optional<std::string> readFile(const std::wstring& path) {
    // Directories and missing paths give nothing before any stream is opened.
    if (kindOf(path) != Kind::File) return std::nullopt;
    std::ifstream in(toNative(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // The file is copied whole in binary mode, so CR LF pairs and Ctrl-Z bytes reach the caller
    // untouched for forEachTextLine to handle.
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace filesystem_query
