/*
 * Sets up the folder an extraction attempt writes into. PrepareBase picks the base folder first,
 * then MakeWorkingDirectory creates a private, uniquely named directory below it, and GiveUp
 * removes that directory again. The process's current directory is the shared state they move
 * through: each step enters a folder to work in it and goes back to the return directory
 * afterwards. Failures go through ShowTempFolderProblem, so the progress window shows the folder
 * problem before false comes back.
 */
#include "WorkingDirectory.h"

#include "DebugLog.h"
#include "DeleteTree.h"
#include "PrivateDirectory.h"
#include "ProgressWindow.h"
#include "StubState.h"
#include "SystemLibrary.h"
#include "WorkingDirectoryName.h"

#include "ScopedHandle.h"
#include "win32.h"

#include <ntsecapi.h>

#include <ctime>

namespace {

const wchar_t kFallbackBase[] = L"C:\\Temp";

// The current directory; empty when it does not fit the stub's 261-character buffers.
std::wstring CurrentDirectory() {
    wchar_t buffer[261] = {};
    const DWORD n = GetCurrentDirectoryW(261, buffer);
    // GetCurrentDirectoryW returns the required size, terminator included, when the buffer is too
    // small, so any n of 261 or more means the path did not fit.
    return (n == 0 || n >= 261) ? std::wstring() : std::wstring(buffer, n);
}

std::wstring FullPath(const std::wstring& name) {
    // With no buffer the call returns the length including the terminator. For "I1" in "C:\T" that
    // is 8, and the second call writes 7, so the string is cut to exactly "C:\T\I1".
    const DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0) return name;
    std::wstring path(n, L'\0');
    const DWORD written = GetFullPathNameW(name.c_str(), n, path.data(), nullptr);
    // If the second call needs more room than the first reported, written is not below n and the
    // result becomes empty.
    path.resize(written < n ? written : 0);
    return path;
}

// One 32-bit value from the system's cryptographically secure generator. Should that fail, the
// time and the process id still make names that differ between two stubs.
uint32_t SecureSeed() {
    uint32_t seed = 0;
    if (RtlGenRandom(&seed, sizeof seed)) return seed;
    // The process id is shifted into the upper half so that it and the tick count change different
    // bits.
    return static_cast<uint32_t>(std::time(nullptr)) ^ (GetCurrentProcessId() << 16) ^ GetTickCount();
}

bool UseFallbackBase(AttemptDirectories& dirs) {
    if (!SetCurrentDirectoryW(kFallbackBase)) {
        if (!CreateDirectoryW(kFallbackBase, nullptr)) {
            ShowTempFolderProblem();
            DebugLog(L"*** FAILURE: Unable to create a working directory!");
            return false;
        }
        if (!SetCurrentDirectoryW(kFallbackBase)) {
            ShowTempFolderProblem();
            DebugLog(L"*** FAILURE: Unable to access the working directory!");
            return false;
        }
    }
    // The base keeps a trailing backslash here, like the temporary folder's path.
    dirs.baseDirectory = CurrentDirectory() + L"\\";
    return true;
}

}  // namespace

void AttemptDirectories::GiveUp() const {
    // The working directory is left first, since Windows cannot remove a directory that is some
    // process's current directory.
    SetCurrentDirectoryW(returnDirectory.c_str());
    if (workingDirectory.empty()) return;
    std::wstring path = workingDirectory;
    path.pop_back();  // the trailing backslash
    if (DeleteTree(path, true)) {
        DebugLog(L"Removed the working directory of this attempt and everything in it: %s", path);
    } else if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DebugLog(L"*** Could not remove everything in the working directory of this attempt: %s", path);
    }
}

bool PrepareBase(AttemptDirectories& dirs) {
    const StubState& state = Stub();
    if (!state.chosenBaseDirectory.empty()) {
        dirs.baseDirectory = state.chosenBaseDirectory;
        DebugLog(L"Using working directory to decompress files: %s", dirs.baseDirectory);
        return true;
    }
    wchar_t temp[261] = {};
    const DWORD n = GetTempPathW(261, temp);
    // GetTempPathW returns the length without the terminator, or the size it needs when the buffer
    // is too small, so 260 is the longest path that fits.
    if (n > 0 && n <= 260) {
        dirs.baseDirectory.assign(temp, n);
        DebugLog(L"Using TEMP path from win32 subsystem: %s", dirs.baseDirectory);
        return true;
    }
    return UseFallbackBase(dirs);
}

bool MakeWorkingDirectory(AttemptDirectories& dirs) {
    StubState& state = Stub();
    dirs.returnDirectory = CurrentDirectory();
    DebugLog(L"Extracting to: %s", dirs.returnDirectory);
    // Not checked: when the base folder cannot be entered, the directory is made below the
    // current one instead.
    SetCurrentDirectoryW(dirs.baseDirectory.c_str());

    // Only the first try uses a time-based name; each collision draws a random name from then on.
    std::wstring name = TimeDirectoryName(static_cast<int64_t>(std::time(nullptr)));
    RandomDirectoryNames randomNames(SecureSeed());
    bool created = false;
    for (int attempt = 0; attempt < kWorkingDirectoryAttempts; ++attempt) {
        if (CreatePrivateDirectory(name)) {
            created = true;
            break;
        }
        // Any error other than a name collision ends the attempt at once, without trying further
        // names.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ShowTempFolderProblem();
            return false;
        }
        name = randomNames.Next();
    }
    // After six collisions the last name drawn was never created. Entering it could only land in
    // a directory of someone else, so the attempt ends here as if it could not be entered.
    if (!created) {
        SetCurrentDirectoryW(dirs.returnDirectory.c_str());
        ShowTempFolderProblem();
        return false;
    }

    const std::wstring fullPath = FullPath(name);
    // The path is recorded before the directory is entered.
    state.workingDirectoryPath = fullPath;
    state.hasWorkingDirectory = true;
    if (!SetCurrentDirectoryW(name.c_str())) {
        SetCurrentDirectoryW(dirs.returnDirectory.c_str());
        RemoveDirectoryW(fullPath.c_str());
        ShowTempFolderProblem();
        return false;
    }
    dirs.workingDirectory = CurrentDirectory() + L"\\";
    SetCurrentDirectoryW(dirs.returnDirectory.c_str());
    return true;
}

int GetFreeDiskSpace(const std::wstring& folder, uint64_t& freeBytes) {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    DebugLog(L"Checking free disk space");

    // The extended query is used on NT from version 4 on, and on Windows 9x only for builds whose
    // low word exceeds 1000.
    const bool extended = version.dwMajorVersion > 3 &&
                          (version.dwPlatformId == VER_PLATFORM_WIN32_NT ||
                           (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
                            (version.dwBuildNumber & 0xFFFF) > 1000));
    using GetDiskFreeSpaceExFn = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    GetDiskFreeSpaceExFn getDiskFreeSpaceEx = nullptr;
    corvane::ModuleHandle kernel;
    if (extended) {
        kernel.Reset(LoadSystemLibrary(L"KERNEL32.dll"));
        // Returning 0 leaves freeBytes as the caller passed it.
        if (!kernel) return 0;
        getDiskFreeSpaceEx = reinterpret_cast<GetDiskFreeSpaceExFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel.get(), "GetDiskFreeSpaceExW")));
        if (getDiskFreeSpaceEx == nullptr) {
            DebugLog(L"New version of Windows detected, but can't load latest functions: forced to "
                     L"use old GetDiskFreeSpace()");
        } else {
            DebugLog(L"New version of Windows detected: GetDiskFreeSpaceEx()");
        }
    } else {
        DebugLog(L"Old version of Windows detected (win95a): GetDiskFreeSpace()");
    }

    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (getDiskFreeSpaceEx != nullptr && getDiskFreeSpaceEx(folder.c_str(), &available, &total, &totalFree)) {
        // totalFree counts every free byte, whereas available would be only the caller's share.
        freeBytes = totalFree.QuadPart;
    } else {
        DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
        // The systems without the extended query know no folder mounts: the drive is the volume.
        GetDiskFreeSpaceW(nullptr, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters);
        // The widening comes first so the product cannot overflow 32 bits. For example, 8 sectors
        // of 512 bytes times 1000 free clusters gives 4,096,000 bytes.
        freeBytes = static_cast<uint64_t>(freeClusters) * sectorsPerCluster * bytesPerSector;
    }
    DebugLog(L"Free disk space: %ld Kilobytes", freeBytes / 1024);
    return 1;
}
