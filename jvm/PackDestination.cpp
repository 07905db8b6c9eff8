/*
 * Both lookups try FolderSets in order and take the first folder set that exists on disk, so
 * "Windows" wins over "Windows_Pure_64_Bit" whenever both exist.
 */
#include "PackDestination.h"

#include "FilePath.h"

namespace {

constexpr const wchar_t* FolderSets[] = {L"\\Windows", L"\\Windows_Pure_64_Bit"};

}  // namespace

std::wstring PackFileName(const std::wstring& address) {
    const std::size_t slash = address.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? address : address.substr(slash + 1);
    // Codes 0 to 32 are the control characters and the blank.
    const auto blank = [](wchar_t c) { return c <= 32; };
    while (!name.empty() && blank(name.back())) name.pop_back();
    std::size_t start = 0;
    while (start < name.size() && blank(name[start])) ++start;
    return name.substr(start);
}

std::wstring PackDestination(const std::wstring& startDirectory, const std::wstring& address) {
    for (const wchar_t* set : FolderSets) {
        const std::wstring folder = startDirectory + set + L"\\jvmspecs";
        // Only an existing jvmspecs subfolder counts, so a set folder without one falls through to
        // the next set.
        if (FilePath(folder).isDirectory()) return folder + L"\\" + PackFileName(address);
    }
    return {};
}

std::wstring PackTargetFolder(const std::wstring& startDirectory) {
    for (const wchar_t* set : FolderSets) {
        const std::wstring folder = startDirectory + set;
        if (FilePath(folder).isDirectory()) return folder + L"\\resource\\jre\\";
    }
    return {};
}
