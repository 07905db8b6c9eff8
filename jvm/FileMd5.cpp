#include "FileMd5.h"

#include "PackMessages.h"
#include "ScopedHandle.h"
#include "win32.h"

namespace {

constexpr DWORD ReadBlock = 1024;
constexpr DWORD Md5Size = 16;

// Writes "<what> failed: <code>" for the last error, and gives the empty result.
std::string Failed(const char* what) {
    const DWORD code = ::GetLastError();
    PackMessages(false).always(std::string(what) + " failed: " +
                               std::to_string(static_cast<int>(code)) + "\n");
    return {};
}

// The path as the console shows narrow text: in the system's ANSI code page.
std::string ForConsole(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    std::string narrow(text.size() * 2, '\0');
    const int length = ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(),
                                             static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return narrow;
}

}  // namespace

std::string Md5OfFile(const std::wstring& path) {
    corvane::KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD code = ::GetLastError();
        PackMessages(false).always("Error opening file " + ForConsole(path) + "\nError: " +
                                   std::to_string(static_cast<int>(code)) + "\n");
        return {};
    }
    corvane::CryptContext context;
    if (!::CryptAcquireContextW(context.Receive(), nullptr, nullptr, PROV_RSA_FULL,
                                CRYPT_VERIFYCONTEXT))
        return Failed("CryptAcquireContext");
    corvane::CryptHash hash;
    if (!::CryptCreateHash(context.get(), CALG_MD5, 0, 0, hash.Receive()))
        return Failed("CryptCreateHash");

    BYTE block[ReadBlock];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), block, ReadBlock, &read, nullptr)) return Failed("ReadFile");
        if (read == 0) break;
        if (!::CryptHashData(hash.get(), block, read, 0)) return Failed("CryptHashData");
    }
    BYTE digest[Md5Size];
    DWORD size = Md5Size;
    if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &size, 0))
        return Failed("CryptGetHashParam");

    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (DWORD i = 0; i < size; ++i) {
        text += Digits[digest[i] >> 4];
        text += Digits[digest[i] & 0x0F];
    }
    return text;
}
