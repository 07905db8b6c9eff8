/*
 * Loads the service-control functions of advapi32.dll from the system folder at run time and calls
 * them through one shared ServiceApi object. The library is loaded when instance() first runs. The
 * three function addresses are looked up once, on first use, under std::call_once, and each
 * wrapper checks for them before calling. When the library or any of the functions is missing,
 * every wrapper returns its failure value and sets an error code for GetLastError.
 */
#include "ServiceApi.h"

#include "Wow64.h"

namespace {

template <class Fn>
Fn procedure(HMODULE module, const char* name) {
    // The cast goes through void* to convert the FARPROC to the requested function-pointer type.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::wstring systemDirectory() {
    wchar_t buffer[MAX_PATH] = {};
    UINT length = 0;
    using SystemWow64DirectoryFn = UINT(WINAPI*)(LPWSTR, UINT);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // GetSystemWow64DirectoryW is looked up rather than linked, so a kernel32 without it falls
    // back to GetSystemDirectoryW.
    const auto wow64Directory = kernel == nullptr
        ? nullptr
        : procedure<SystemWow64DirectoryFn>(kernel, "GetSystemWow64DirectoryW");
    // A 32-bit process under WOW64 gets the folder of 32-bit system libraries, so the advapi32.dll
    // it loads matches its own bitness.
    if (runsUnderWow64() && wow64Directory != nullptr) {
        length = wow64Directory(buffer, MAX_PATH);
    } else {
        length = GetSystemDirectoryW(buffer, MAX_PATH);
    }
    // A failure, or a result that does not fit, gives an empty folder, and systemLibraryPath then
    // returns an empty path.
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

}  // namespace

std::wstring systemLibraryPath(const std::wstring& fileName) {
    std::wstring folder = systemDirectory();
    if (folder.empty()) return std::wstring();
    // One trailing separator is dropped so that the join below does not double it.
    if (folder.back() == L'\\' || folder.back() == L'/') folder.pop_back();
    return folder + L"\\" + fileName;
}

const ServiceApi& ServiceApi::instance() {
    // As a function-local static, it is built once, on the first call, even when several threads
    // call at the same time.
    static const ServiceApi api(systemLibraryPath(L"advapi32.dll"));
    return api;
}

ServiceApi::ServiceApi(const std::wstring& libraryPath)
    : library_(libraryPath.empty() ? nullptr : LoadLibraryW(libraryPath.c_str())) {}

bool ServiceApi::available() const {
    return functions() != nullptr;
}

// A library without one of the three functions is treated like one that did not load: half a
// service API would let the dispatcher start a service that can never report its state, and the
// manager would wait for it in vain.
const ServiceApi::Functions* ServiceApi::functions() const {
    std::call_once(lookedUp_, [this] {
        if (!library_) return;
        const HMODULE module = library_.get();
        Functions found;
        found.startDispatcher = procedure<decltype(found.startDispatcher)>(module, "StartServiceCtrlDispatcherW");
        found.registerHandler = procedure<decltype(found.registerHandler)>(module, "RegisterServiceCtrlHandlerW");
        found.setStatus = procedure<decltype(found.setStatus)>(module, "SetServiceStatus");
        complete_ = found.startDispatcher != nullptr && found.registerHandler != nullptr &&
                    found.setStatus != nullptr;
        if (complete_) functions_ = found;
    });
    if (complete_) return &functions_;
    // The error is set on every failing call, not only the first. It is ERROR_PROC_NOT_FOUND when
    // the library loaded but lacked a function, and ERROR_MOD_NOT_FOUND when it did not load.
    SetLastError(library_ ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL ServiceApi::startServiceCtrlDispatcher(const SERVICE_TABLE_ENTRYW* table) const {
    const Functions* f = functions();
    return f == nullptr ? FALSE : f->startDispatcher(table);
}

SERVICE_STATUS_HANDLE ServiceApi::registerServiceCtrlHandler(const wchar_t* serviceName,
                                                             LPHANDLER_FUNCTION handler) const {
    const Functions* f = functions();
    return f == nullptr ? nullptr : f->registerHandler(serviceName, handler);
}

BOOL ServiceApi::setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) const {
    const Functions* f = functions();
    return f == nullptr ? FALSE : f->setStatus(handle, status);
}
