#pragma once
// What the JVM search asks about WOW64: whether this 32-bit process runs on 64-bit Windows, and
// where that Windows keeps its 32-bit system folder; and whether the process is itself a 64-bit
// one (the launcher that a payload carries in Windows_Pure_64_Bit). Code that depends on the
// answers takes a Wow64Queries, so tests can give every answer on a machine where only one is
// true (no process is WOW64 under Wine64).
#include <cstdint>
#include <string>

class Wow64Queries {
public:
    virtual ~Wow64Queries() = default;
    // IsWow64Process for this process; false when the function does not exist.
    virtual bool RunningUnderWow64() const = 0;
    // GetSystemWow64DirectoryW (at most 260 characters); empty when it does not exist or fails.
    virtual std::wstring SystemWow64Directory() const = 0;
    // This is a 64-bit process.
    virtual bool SixtyFourBitProcess() const = 0;
};

// The machine runs 64-bit Windows: the process is a 64-bit one, or a 32-bit one under WOW64.
bool MachineIs64Bit(const Wow64Queries& wow64);

// The bitness a VM found on disk counts with: 1 when the machine runs 64-bit Windows and the
// executable is an x64 image, else 0. A 32-bit launcher on 32-bit Windows counts every VM as
// 32-bit, as it can only start 32-bit ones.
std::int32_t Is64BitVm(const std::wstring& executable, const Wow64Queries& wow64);

// The answers of the running system.
const Wow64Queries& SystemWow64Queries();
