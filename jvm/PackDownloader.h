#pragma once
// Downloading a VM pack over HTTP(S) or FTP with WinINet, in 1024-byte blocks straight to its
// file, with a "=" on standard output after every 500 blocks and a blank after every fifth "=".
#include <string>

class PackMessages;

struct PackDownloader {
    std::wstring address;      // the pack's address
    std::wstring destination;  // the file to write; empty when there is nowhere to put it

    // True when the whole pack has been written to the destination. Each failure has been
    // reported through `messages` (nothing when the launcher is silent), except a missing or
    // unwritable destination, and leaves no file behind: a transfer broken off part-way removes
    // what it wrote.
    bool download(const PackMessages& messages) const;
};
