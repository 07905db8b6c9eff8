#pragma once
// The launcher as a Windows service. The service control manager starts the program with
// "-qmvrxservice NAME"; the entry point then hands the process to the service control dispatcher
// (startService). The service main function reports the start, runs the launcher on a worker
// thread (VM selection and launch, without waiting), reports "running" and waits for the Java
// program. A stop or shutdown control terminates the program; the stop is reported once the
// program has ended. When the program ends by itself with 0 the service stops and the process
// exits with 0; with any other code the process exits with that code and reports nothing more,
// so that the manager's recovery actions apply. A launch that fails reports SERVICE_STOPPED with
// the launcher's exit code for the error as the service-specific exit code, after writing the
// error line to the event log.
#include "Launcher.h"
#include "ScopedHandle.h"
#include "ServiceLifecycle.h"
#include "win32.h"

#include <atomic>

class ServiceVRX : public Launcher {
public:
    // The process-wide instance, made from `commandLine` on the first call (the Launcher's
    // construction, with its errors) and returned unchanged by later calls. It lives until the
    // process exits.
    static ServiceVRX& instance(const CommandLine& commandLine);

    bool isService() const override { return true; }

    // Hands the process to the service control dispatcher and returns when the dispatcher
    // returns, once the service has stopped; exitCode() is then the process's exit code (0 after
    // a stop, the launcher's exit code for the error after a failed launch). Raises TerminalError
    // (exit code 1) when the dispatcher cannot start, as when the program was not started by the
    // service control manager.
    virtual void startService();

private:
    explicit ServiceVRX(const CommandLine& commandLine);

    // The answer to a control code: the stop sequence for SERVICE_CONTROL_STOP and
    // SERVICE_CONTROL_SHUTDOWN (NO_ERROR); ERROR_CALL_NOT_IMPLEMENTED, changing nothing, for
    // every other code.
    DWORD control(DWORD code);

    static void WINAPI serviceMain(DWORD argumentCount, LPWSTR* arguments);
    static void WINAPI controlHandler(DWORD code);
    static unsigned __stdcall workerMain(void* service);

    void serve();
    void work();
    void launchFailed(const std::wstring& message, int exitCode);
    void report(const ServiceStatusRecord& record);

    ServiceLifecycle lifecycle_;
    std::atomic<SERVICE_STATUS_HANDLE> statusHandle_{nullptr};
    corvane::KernelHandle programEnded_;  // manual-reset event, set when the worker is done
    DWORD programExitCode_ = 0;           // written by the worker before it sets programEnded_
};
