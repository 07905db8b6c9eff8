/*
 * Answers the WOW64 questions for the running system through one static object, and combines any
 * set of answers with an executable's image bitness to decide whether the machine and a VM count
 * as 64-bit.
 */
#include "Wow64Queries.h"

#include "ExecutableFile.h"
#include "Wow64.h"
#include "win32.h"

namespace {

class SystemQueries final : public Wow64Queries {
public:
    bool RunningUnderWow64() const override { return runsUnderWow64(); }

    std::wstring SystemWow64Directory() const override {
        using GetDirectoryFn = UINT(WINAPI*)(LPWSTR, UINT);
        const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        if (kernel == nullptr) return {};
        // Looked up by name, so a kernel32 without GetSystemWow64DirectoryW yields an empty answer
        // instead of a failed call.
        const auto getDirectory = reinterpret_cast<GetDirectoryFn>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "GetSystemWow64DirectoryW")));
        if (getDirectory == nullptr) return {};
        wchar_t buffer[MAX_PATH] = {};
        const UINT length = getDirectory(buffer, MAX_PATH);
        // A length of MAX_PATH or more is the size the folder would need, so the buffer was too
        // small; that is treated as a failure.
        if (length == 0 || length >= MAX_PATH) return {};
        return std::wstring(buffer, length);
    }

    bool SixtyFourBitProcess() const override { return sizeof(void*) == 8; }
};

}  // namespace

const Wow64Queries& SystemWow64Queries() {
    static const SystemQueries queries;
    return queries;
}

bool MachineIs64Bit(const Wow64Queries& wow64) {
    return wow64.SixtyFourBitProcess() || wow64.RunningUnderWow64();
}

std::int32_t Is64BitVm(const std::wstring& executable, const Wow64Queries& wow64) {
    // Both conditions must hold: an x64 image on plain 32-bit Windows gives 0.
    return MachineIs64Bit(wow64) && BitnessOfFile(executable) == ExecutableBitness::X64 ? 1 : 0;
}
