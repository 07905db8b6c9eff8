#pragma once
// The MD5 digest of a file, through CryptoAPI.
#include <string>

// The digest as 32 lower-case hexadecimal digits, high half of each byte first. Empty when the
// file cannot be read or hashed; the failure is then written to standard output with the system's
// error code, also when the launcher is silent.
std::string Md5OfFile(const std::wstring& path);
