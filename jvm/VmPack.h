#pragma once
// Obtaining a VM from a VM pack: a ZIP archive with the extension ".vm", fetched from an HTTP or
// FTP address of the build properties, checked against an MD5 checksum when asked for, and
// unpacked where an installer carries its own runtime.
#include "JavaOptions.h"
#include "JavaVm.h"

#include <memory>
#include <string>

struct VmPackRequest {
    std::wstring address;             // the pack's address; the caller has checked it ends in ".vm"
    std::wstring checksumApplicable;  // the value of the address's "...md5Checksum.applicable" key
    std::wstring checksumValue;       // the value of its "...md5Checksum.value" key
    std::wstring startDirectory;      // the folder the launcher was started in
    bool silent = false;              // the launcher's silent flag
};

// Downloads the pack, checks it and installs it; returns the record of the runtime's java.exe,
// or none when any step fails (each failure has been reported on standard output unless silent).
std::unique_ptr<JavaVm> ObtainVmFromPack(const VmPackRequest& request, const JavaOptions& options);
