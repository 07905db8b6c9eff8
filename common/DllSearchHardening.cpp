// Keeps planted DLLs out of the program: an installer is often started from a downloads folder
// and a product folder may be writable by its users, and a DLL beside the program must never be
// loaded in place of a system one. Both Windows programs link this object.
//
// - The DLL search order is narrowed before anything else in the program runs. Each step is
//   skipped when the running Windows lacks the function.
// - The system DLLs other than kernel32 are delay-imported (cmake/DelayImports.cmake); the hook
//   below loads each of them, on the first call into it, from the system folder only, and the
//   DLLs it imports in turn from there as well.
// - The load configuration asks Windows (10 1607 and later) to resolve the static imports of the
//   program, and of nothing else, from the system folder (LOAD_LIBRARY_SEARCH_SYSTEM32).
#include "win32.h"

#include <delayimp.h>

#include <cstddef>
#include <cstring>

namespace {

template <class Fn>
Fn KernelFunction(HMODULE kernel, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

struct DllSearchHardening {
    DllSearchHardening() {
        HMODULE kernel = GetModuleHandleW(L"KERNEL32");
        if (kernel == nullptr) return;
        using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
        using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
        using SetSearchPathModeFn = BOOL(WINAPI*)(DWORD);
        if (auto f = KernelFunction<SetDefaultDllDirectoriesFn>(kernel, "SetDefaultDllDirectories")) {
            f(0x800);  // LOAD_LIBRARY_SEARCH_SYSTEM32
        }
        if (auto f = KernelFunction<SetDllDirectoryFn>(kernel, "SetDllDirectoryW")) {
            f(L"");  // takes the current directory out of the search path
        }
        if (auto f = KernelFunction<SetSearchPathModeFn>(kernel, "SetSearchPathMode")) {
            f(0x8001);  // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT
        }
    }
};

// Initialised before the other objects of the program (init_priority runs it ahead of ordinary
// static constructors), so nothing loads a library before the search order is narrowed.
__attribute__((init_priority(101))) DllSearchHardening hardening;

// Loads a delay-imported DLL by name from the system folder only: LOAD_LIBRARY_SEARCH_SYSTEM32
// holds for the DLLs it imports as well, and a side-by-side assembly (Common Controls 6 of the
// manifest) still takes precedence over the system folder's copy. A Windows without the search
// flags (before KB2533623) refuses the flag; the DLL then comes by its full path in the system
// folder. When neither works, the delay helper tries its own LoadLibraryA, under the narrowed
// search order, and a DLL that still cannot be loaded ends the program with the helper's
// exception, as a missing static import would.
FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary) return nullptr;
    HMODULE module = LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
        char path[MAX_PATH + 1] = {};
        const UINT n = GetSystemDirectoryA(path, MAX_PATH);
        const size_t name = std::strlen(info->szDll);
        if (n > 0 && n + 1 + name < MAX_PATH) {
            path[n] = '\\';
            std::memcpy(path + n + 1, info->szDll, name + 1);
            module = LoadLibraryA(path);
        }
    }
    return reinterpret_cast<FARPROC>(module);
}

}  // namespace

// The delay helper of the C runtime calls this hook before it loads a DLL; what the hook returns
// is used instead of its own LoadLibraryA (which would search the default order).
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;
}

// The load configuration directory of the program, with DependentLoadFlags: the layout of
// IMAGE_LOAD_CONFIG_DIRECTORY up to that field (the toolchain's headers predate it), and no
// further, so that nothing else of the structure (security cookie, safe exception handlers,
// control-flow guard) is declared. The linker does not point the directory at it; the build does
// that after linking (cmake/FinishProgram.py).
struct CorvaneLoadConfiguration {
    DWORD size;
    DWORD timeDateStamp;
    WORD majorVersion;
    WORD minorVersion;
    DWORD globalFlagsClear;
    DWORD globalFlagsSet;
    DWORD criticalSectionDefaultTimeout;
#ifdef _WIN64
    ULONGLONG deCommitFreeBlockThreshold;
    ULONGLONG deCommitTotalFreeThreshold;
    ULONGLONG lockPrefixTable;
    ULONGLONG maximumAllocationSize;
    ULONGLONG virtualMemoryThreshold;
    ULONGLONG processAffinityMask;
    DWORD processHeapFlags;
#else
    DWORD deCommitFreeBlockThreshold;
    DWORD deCommitTotalFreeThreshold;
    DWORD lockPrefixTable;
    DWORD maximumAllocationSize;
    DWORD virtualMemoryThreshold;
    DWORD processHeapFlags;
    DWORD processAffinityMask;
#endif
    WORD csdVersion;
    WORD dependentLoadFlags;
};
static_assert(offsetof(CorvaneLoadConfiguration, dependentLoadFlags) == (sizeof(void*) == 8 ? 78 : 54));

// Under this name other linkers point the directory at the structure themselves.
extern "C" __attribute__((used)) const CorvaneLoadConfiguration _load_config_used = {
    sizeof(CorvaneLoadConfiguration), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, LOAD_LIBRARY_SEARCH_SYSTEM32,
};
