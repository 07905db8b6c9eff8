// A DLL to plant beside a program under the name of a system DLL: when anything loads it, its
// entry point leaves a marker file beside it, named after it with ".loaded" appended, and
// nothing else. It has no exports and imports from kernel32 only, so that the marker is its
// one effect; a program that really used it would fail on the missing functions.
#include <windows.h>

BOOL WINAPI PlantEntry(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    WCHAR path[MAX_PATH + 8];
    const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    lstrcatW(path, L".loaded");
    HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    return TRUE;
}
