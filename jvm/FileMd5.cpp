/*
 * Hashes a file with MD5 through a verify-only CryptoAPI context and writes the digest as
 * hexadecimal text. The file, provider context and hash object are scoped handles, created in that
 * order, so an early return on any failure releases whatever was already acquired. Each failure
 * reports through PackMessages and returns an empty string.
 */
#include "FileMd5.h"

#include "PackMessages.h"
#include "ScopedHandle.h"
#include "win32.h"

namespace {

constexpr DWORD ReadBlock = 1024;
constexpr DWORD Md5Size = 16;

// Writes "<what> failed: <code>" for the last error, and gives the empty result.
std::string Failed(const char* what) {
    // The code is read before the message is built, so the report carries the failing call's code.
    const DWORD code = ::GetLastError();
    PackMessages(false).always(std::string(what) + " failed: " +
                               std::to_string(static_cast<int>(code)) + "\n");
    return {};
}

}  // namespace

std::string Md5OfFile(const std::wstring& path) {
    corvane::KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD code = ::GetLastError();
        PackMessages(false).always(L"Error opening file " + path + L"\nError: " +
                                   std::to_wstring(static_cast<int>(code)) + L"\n");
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
        // A successful read of zero bytes marks the end of the file.
        if (read == 0) break;
        if (!::CryptHashData(hash.get(), block, read, 0)) return Failed("CryptHashData");
    }
    BYTE digest[Md5Size];
    // The size is passed in and out: the call writes the digest's actual length, and that length
    // bounds the loop below.
    DWORD size = Md5Size;
    if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &size, 0))
        return Failed("CryptGetHashParam");

    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (DWORD i = 0; i < size; ++i) {
        // The high nibble comes first, so a byte 0x3A gives "3a".
        text += Digits[digest[i] >> 4];
        text += Digits[digest[i] & 0x0F];
    }
    return text;
}
