#include "ServiceVRX.h"

#include "ErrorLine.h"
#include "EventLog.h"
#include "Exceptions.h"
#include "ServiceApi.h"
#include "Strings.h"

#include <process.h>

#include <cwchar>

namespace {

// The instance the service entry points work on; set once, before the dispatcher starts.
std::atomic<ServiceVRX*> runningService{nullptr};

// A user logging off must not end the service; every other console event takes its usual course.
BOOL WINAPI ignoreLogoff(DWORD event) {
    return event == CTRL_LOGOFF_EVENT ? TRUE : FALSE;
}

std::wstring windowsError(DWORD error) {
    return L"(Windows error " + std::to_wstring(error) + L")";
}

}  // namespace

ServiceVRX& ServiceVRX::instance(const CommandLine& commandLine) {
    // Never deleted: the dispatcher, the service main thread and the worker may still use it
    // while the process ends.
    static ServiceVRX* const service = new ServiceVRX(commandLine);
    runningService = service;
    return *service;
}

ServiceVRX::ServiceVRX(const CommandLine& commandLine)
    : Launcher(commandLine), lifecycle_([this](const ServiceStatusRecord& record) { report(record); }) {}

void ServiceVRX::startService() {
    // Service names are at most 255 characters.
    wchar_t name[256] = {};
    wcsncpy(name, commandLine.serviceName.c_str(), 255);
    const SERVICE_TABLE_ENTRYW table[] = {{name, &ServiceVRX::serviceMain}, {nullptr, nullptr}};
    if (!ServiceApi::instance().startServiceCtrlDispatcher(table)) {
        const DWORD error = GetLastError();
        const std::wstring reason = error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT
            ? L"only the service control manager can start it with -qmvrxservice "
            : L"the service control dispatcher could not start ";
        throw TerminalError(L"service \"" + std::wstring(name) + L"\" cannot run: " + reason +
                                windowsError(error),
                            exit_codes::LauncherError);
    }
    exitCode_ = static_cast<int>(lifecycle_.status().serviceSpecificExitCode);
}

DWORD ServiceVRX::control(DWORD code) {
    if (code != SERVICE_CONTROL_STOP && code != SERVICE_CONTROL_SHUTDOWN) return ERROR_CALL_NOT_IMPLEMENTED;
    lifecycle_.stop();
    return NO_ERROR;
}

void WINAPI ServiceVRX::serviceMain(DWORD argumentCount, LPWSTR* arguments) {
    ServiceVRX* service = runningService;
    if (service == nullptr) {
        // The entry point makes the instance before it starts the dispatcher, so this cannot
        // happen; if it did, the message goes where a service's errors go.
        const std::wstring name = argumentCount > 0 && arguments != nullptr ? arguments[0] : L"";
        writeErrorToEventLog(name, exit_codes::LauncherError, L"ServiceVRX has not been instantiated.");
        return;
    }
    service->serve();
}

// The plain handler form: the manager learns nothing from the handler itself, only from the
// states it reports.
void WINAPI ServiceVRX::controlHandler(DWORD code) {
    if (ServiceVRX* service = runningService) service->control(code);
}

unsigned __stdcall ServiceVRX::workerMain(void* service) {
    static_cast<ServiceVRX*>(service)->work();
    return 0;
}

void ServiceVRX::serve() {
    SetConsoleCtrlHandler(ignoreLogoff, TRUE);
    SetLastError(0);
    statusHandle_ = ServiceApi::instance().registerServiceCtrlHandler(commandLine.serviceName.c_str(),
                                                                       &ServiceVRX::controlHandler);
    if (statusHandle_.load() == nullptr) {
        // Without a status handle the manager can be told nothing; end the process rather than
        // leave it waiting for a service that never reports.
        writeErrorToEventLog(commandLine.serviceName, exit_codes::LauncherError,
                             L"the service control handler could not be registered " +
                                 windowsError(GetLastError()));
        ExitProcess(exit_codes::LauncherError);
    }
    if (!lifecycle_.begin()) return;

    programEnded_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const corvane::KernelHandle worker(reinterpret_cast<HANDLE>(
        programEnded_ ? _beginthreadex(nullptr, 0, &ServiceVRX::workerMain, this, 0, nullptr) : 0));
    if (!worker) {
        launchFailed(L"the service could not start its worker thread " + windowsError(GetLastError()),
                     exit_codes::LauncherError);
        return;
    }
    WaitForSingleObject(programEnded_.get(), INFINITE);

    // After a failed launch, or once a stop has ended the program, the manager is told "stopped":
    // the dispatcher returns and the entry point ends the process. A program that ended by
    // itself ends the process with its own code.
    if (lifecycle_.stopped()) return;
    const DWORD code = programExitCode_;
    if (lifecycle_.programEnded(code)) ExitProcess(code);
}

void ServiceVRX::work() {
    try {
        run(false);
    } catch (...) {
        const FailureReport failure = reportForCurrentException();
        launchFailed(failure.message, failure.exitCode);
        return;
    }
    const HANDLE program = childProcess;
    // A stop terminates the program and forgets its handle; the handle itself stays open (the
    // launcher never closes it), so the wait below ends when the program does.
    lifecycle_.launched([this] {
        TerminateProcess(childProcess, 0);
        childProcess = nullptr;
    });
    WaitForSingleObject(program, INFINITE);
    if (!GetExitCodeProcess(program, &programExitCode_)) programExitCode_ = exit_codes::LauncherError;
    SetEvent(programEnded_.get());
}

void ServiceVRX::launchFailed(const std::wstring& message, int exitCode) {
    writeErrorToEventLog(commandLine.serviceName, static_cast<unsigned>(exitCode), message);
    lifecycle_.launchFailed(static_cast<std::uint32_t>(exitCode));
    if (programEnded_) SetEvent(programEnded_.get());
}

void ServiceVRX::report(const ServiceStatusRecord& record) {
    SERVICE_STATUS status{record.serviceType,   record.currentState,
                          record.controlsAccepted, record.win32ExitCode,
                          record.serviceSpecificExitCode, record.checkPoint,
                          record.waitHint};
    ServiceApi::instance().setServiceStatus(statusHandle_, &status);
}
