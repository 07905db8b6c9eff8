#include "PackDownloader.h"

#include "PackMessages.h"
#include "ScopedHandle.h"
#include "win32.h"

#include <wininet.h>

#include <cwchar>
#include <optional>

namespace {

struct InternetHandleTraits {
    using Handle = HINTERNET;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::InternetCloseHandle(h); }
};
using InternetHandle = corvane::ScopedHandle<InternetHandleTraits>;

constexpr DWORD ReadBlock = 1024;
constexpr unsigned long long BlocksPerMark = 500;
constexpr unsigned long long MarksPerGroup = 5;
constexpr DWORD MaxHostName = 256;
constexpr DWORD MaxUrlPath = 2048;

std::string Number(DWORD code) { return std::to_string(static_cast<int>(code)); }

// The open request of one download, and the FTP session it runs in (closed after the request).
struct Request {
    InternetHandle session;
    InternetHandle file;
    // The size the server announced (HTTP Content-Length, FTP file size), when it did.
    std::optional<unsigned long long> expectedSize;
};

std::optional<unsigned long long> ContentLength(HINTERNET request) {
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return std::nullopt;
    wchar_t* end = nullptr;
    const unsigned long long length = std::wcstoull(text, &end, 10);
    if (end == text) return std::nullopt;
    return length;
}

// A WinINet call has failed when it gives no handle, and its error code is then the thread's last
// error. The code alone does not tell: Wine's InternetOpenUrlW leaves 12006 behind after a
// successful open, which would report a failure that did not happen (and end an FTP download).
std::optional<Request> OpenHttp(HINTERNET internet, const std::wstring& address,
                                const PackMessages& messages) {
    InternetHandle request(::InternetOpenUrlW(internet, address.c_str(), nullptr, 0, 0, 0));
    if (!request) {
        messages.say("\nError in opening internet connection with URL\n");
        messages.say("\nWininet Error code: " + Number(::GetLastError()) + "\n");
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                          &size, nullptr))
        status = 0;
    if (status != 200) {
        messages.say("\nCould not connect to the specified URL\n");
        messages.say("HTTP Status code: " + Number(status) + "\n");
        return std::nullopt;
    }
    Request opened;
    opened.expectedSize = ContentLength(request.get());
    opened.file = std::move(request);
    return opened;
}

std::optional<Request> OpenFtp(HINTERNET internet, const std::wstring& address,
                               const PackMessages& messages) {
    const auto refused = [&](DWORD error) {
        messages.say("\nCould not connect to the specified URL\n");
        messages.say("Wininet Error code: " + Number(error) + "\n");
        return std::nullopt;
    };
    wchar_t host[MaxHostName + 1] = {};
    wchar_t path[MaxUrlPath + 1] = {};
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = MaxHostName + 1;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = MaxUrlPath + 1;
    if (!::InternetCrackUrlW(address.c_str(), 0, ICU_DECODE, &parts)) return refused(::GetLastError());

    // Always the standard FTP port, whatever port the address names.
    Request opened;
    opened.session.Reset(::InternetConnectW(internet, host, INTERNET_DEFAULT_FTP_PORT, L"anonymous",
                                            nullptr, INTERNET_SERVICE_FTP,
                                            INTERNET_FLAG_PASSIVE | INTERNET_FLAG_NO_CACHE_WRITE, 1));
    if (!opened.session) return refused(::GetLastError());
    opened.file.Reset(::FtpOpenFileW(opened.session.get(), path, GENERIC_READ,
                                     FTP_TRANSFER_TYPE_BINARY, 1));
    if (!opened.file) return refused(::GetLastError());
    // Wine answers 0 without an error (it does not ask the server), so 0 counts as unknown; a
    // pack cut short without a known size still never unpacks: its ZIP directory is at the end.
    DWORD high = 0;
    const DWORD low = ::FtpGetFileSize(opened.file.get(), &high);
    if (low != INVALID_FILE_SIZE && (low != 0 || high != 0))
        opened.expectedSize = (static_cast<unsigned long long>(high) << 32) | low;
    return opened;
}

// Copies the request into the destination. False when there is no destination or it cannot be
// written, and when the transfer breaks off: a failed read, a failed write, or fewer bytes than
// the server announced (a connection that dropped). A broken transfer removes its file.
bool Transfer(HINTERNET request, std::optional<unsigned long long> expectedSize,
              const std::wstring& destination, const PackMessages& messages) {
    if (destination.empty()) return false;
    corvane::KernelHandle file(::CreateFileW(destination.c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;

    char block[ReadBlock];
    unsigned long long blocks = 0;
    unsigned long long total = 0;
    bool whole = true;
    for (;;) {
        DWORD read = 0;
        if (!::InternetReadFile(request, block, ReadBlock, &read)) {
            whole = false;
            break;
        }
        if (read == 0) break;
        DWORD written = 0;
        if (!::WriteFile(file.get(), block, read, &written, nullptr) || written != read) {
            whole = false;
            break;
        }
        total += read;
        if (++blocks % BlocksPerMark == 0) {
            messages.say("=");
            if (blocks % (BlocksPerMark * MarksPerGroup) == 0) messages.say(" ");
        }
    }
    if (expectedSize && total != *expectedSize) whole = false;
    file.Reset();
    if (!whole) {
        ::DeleteFileW(destination.c_str());
        messages.say("\nAttempt to download VM failed");
    }
    return whole;
}

}  // namespace

bool PackDownloader::download(const PackMessages& messages) const {
    messages.say("\nDownloading VM Pack - Please Wait!!!\n");
    InternetHandle internet(::InternetOpenW(L"InetURL/1.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                            nullptr, 0));
    if (!internet) {
        messages.say("\nAttempt to connect to internet failed.");
        messages.say("\nWininet Error code: " + Number(::GetLastError()) + "\n");
        return false;
    }
    // "http" covers "https" too.
    const bool http = address.compare(0, 4, L"http") == 0;
    if (!http && address.compare(0, 3, L"ftp") != 0) {
        // Any other address opens nothing to read from.
        messages.say("\nAttempt to download VM failed");
        return false;
    }
    const std::optional<Request> request = http ? OpenHttp(internet.get(), address, messages)
                                                : OpenFtp(internet.get(), address, messages);
    return request && Transfer(request->file.get(), request->expectedSize, destination, messages);
}
