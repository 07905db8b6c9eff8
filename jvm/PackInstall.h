#pragma once
// Installing a downloaded VM pack: checking its MD5 checksum when asked to, unpacking its runtime
// where an installer carries its own, and making the record of that runtime's java.exe.
#include "JavaOptions.h"
#include "JavaVm.h"
#include "VmPack.h"

#include <memory>
#include <string>

class PackMessages;

// The runtime's executable below the target folder (which ends with a backslash):
// target\bin\java.exe when target\bin exists, else target\jre\bin\java.exe when target\jre\bin
// exists, else empty.
std::wstring JavaInTarget(const std::wstring& target);

// Checks the pack at `pack` when request.checksumApplicable is exactly "true" (its MD5 text must
// equal request.checksumValue exactly, so the configured value is lower case), then unpacks it
// into the target folder of request.startDirectory and removes it. Returns the record of the
// runtime's executable (made also when none was found: its path is then empty and the launch
// fails), or none when the checksum differs (the pack then stays) or the pack cannot be
// unpacked. Its progress and failures are written through `messages`.
std::unique_ptr<JavaVm> InstallPack(const std::wstring& pack, const VmPackRequest& request,
                                    const JavaOptions& options, const PackMessages& messages);
