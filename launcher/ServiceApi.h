#pragma once
// The three service-control functions of advapi32.dll that service mode needs. The library is
// loaded by its full path in the system folder, never through the DLL search order; each
// function is looked up on the first call, once, however many threads make that call together.
// When the library did not load, or lacks any of the three functions, every call does nothing
// and returns 0, with GetLastError() set to ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND.
#include "ScopedHandle.h"
#include "win32.h"

#include <mutex>
#include <string>

class ServiceApi {
public:
    // The process-wide instance, on the system's own advapi32.dll (its 32-bit copy for a 32-bit
    // process on 64-bit Windows), made on first use.
    static const ServiceApi& instance();

    // The functions of the library at `libraryPath` (a full path; empty loads nothing).
    explicit ServiceApi(const std::wstring& libraryPath);
    ServiceApi(const ServiceApi&) = delete;
    ServiceApi& operator=(const ServiceApi&) = delete;

    // The library loaded and has all three functions.
    bool available() const;

    BOOL startServiceCtrlDispatcher(const SERVICE_TABLE_ENTRYW* table) const;
    SERVICE_STATUS_HANDLE registerServiceCtrlHandler(const wchar_t* serviceName,
                                                     LPHANDLER_FUNCTION handler) const;
    BOOL setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) const;

private:
    struct Functions {
        decltype(&::StartServiceCtrlDispatcherW) startDispatcher = nullptr;
        decltype(&::RegisterServiceCtrlHandlerW) registerHandler = nullptr;
        decltype(&::SetServiceStatus) setStatus = nullptr;
    };

    // The looked-up functions, all three or none; sets the reason in GetLastError() when none.
    const Functions* functions() const;

    corvane::ModuleHandle library_;
    mutable std::once_flag lookedUp_;
    mutable Functions functions_;
    mutable bool complete_ = false;
};

// The full path of `fileName` in the system folder: GetSystemWow64DirectoryW for a 32-bit process
// on 64-bit Windows, else GetSystemDirectoryW; one trailing separator of the folder is dropped.
// Empty when the system folder cannot be read.
std::wstring systemLibraryPath(const std::wstring& fileName);
