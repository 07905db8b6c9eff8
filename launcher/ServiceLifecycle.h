#pragma once
// The states a service reports to the service control manager, and the order in which it may
// report them. The service main thread, the worker thread that launches the Java program and the
// control handler all report through one ServiceLifecycle, which serialises the reports, so that
// a stop on one thread and the worker's "running" on another cannot leave the manager told
// "running" after "stopped". Nothing is reported after SERVICE_STOPPED.
//
// Portable: the Windows side (ServiceVRX) hands it the call that passes a record to
// SetServiceStatus and the call that ends the Java program.
#include <cstdint>
#include <functional>
#include <mutex>

namespace service_state {
inline constexpr std::uint32_t Stopped = 1;
inline constexpr std::uint32_t StartPending = 2;
inline constexpr std::uint32_t StopPending = 3;
inline constexpr std::uint32_t Running = 4;
}  // namespace service_state

// The fields of SERVICE_STATUS that change while the service runs.
struct ServiceStatusRecord {
    std::uint32_t serviceType = 0x10;        // SERVICE_WIN32_OWN_PROCESS
    std::uint32_t currentState = 0;
    std::uint32_t controlsAccepted = 0;      // 1 (SERVICE_ACCEPT_STOP) while running
    std::uint32_t win32ExitCode = 0;         // ERROR_SERVICE_SPECIFIC_ERROR after a failed start
    std::uint32_t serviceSpecificExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 5000;           // milliseconds, until a stop clears it
};

// Win32 exit code that tells the manager to show serviceSpecificExitCode.
inline constexpr std::uint32_t kServiceSpecificError = 1066;  // ERROR_SERVICE_SPECIFIC_ERROR

class ServiceLifecycle {
public:
    using Report = std::function<void(const ServiceStatusRecord&)>;
    using EndProgram = std::function<void()>;

    // `report` passes one record to the manager; it is called with the lifecycle's lock held, so
    // reports never overlap and arrive in the order they were decided.
    explicit ServiceLifecycle(Report report) : report_(std::move(report)) {}
    ServiceLifecycle(const ServiceLifecycle&) = delete;
    ServiceLifecycle& operator=(const ServiceLifecycle&) = delete;

    // The service main function begins: reports SERVICE_START_PENDING and counts the launch as
    // under way. Returns false, reporting nothing, when the service has already stopped (a stop
    // came before the start); nothing must then be launched.
    bool begin();

    // The worker launched the Java program; `endProgram` terminates it. Reports SERVICE_RUNNING
    // and returns true, unless a stop came while the launch was under way: then the program is
    // ended at once, SERVICE_STOPPED is reported and the result is false.
    bool launched(EndProgram endProgram);

    // The launch failed with `exitCode` (the launcher's exit code for the error): reports
    // SERVICE_STOPPED with that code as the service-specific exit code. Nothing happens when the
    // service has already stopped.
    void launchFailed(std::uint32_t exitCode);

    // The stop sequence (a stop or shutdown control, or the program ended with 0): reports
    // SERVICE_STOP_PENDING, ends the program when one runs, clears exit code, check point and
    // wait hint and reports SERVICE_STOPPED. While a launch is under way only the pending stop is
    // reported; launched() or launchFailed() finishes it. Does nothing once the service has
    // stopped or is ending.
    void stop();

    // The Java program ended by itself with `exitCode`. Returns false when a stop had already
    // ended the service (the program was terminated by it). With code 0 the stop sequence runs;
    // with any other code nothing more is ever reported, so the process can end with that code
    // and leave the service to the manager's recovery actions. Returns true in both cases.
    bool programEnded(std::uint32_t exitCode);

    // SERVICE_STOPPED has been reported.
    bool stopped() const;

    // The record as last reported.
    ServiceStatusRecord status() const;

private:
    void reportState(std::uint32_t state);
    void stopLocked();
    void finishStop();

    mutable std::mutex mutex_;
    Report report_;
    ServiceStatusRecord status_;
    EndProgram endProgram_;
    bool launching_ = false;
    bool stopRequested_ = false;
    bool stopped_ = false;
    bool ending_ = false;  // the program ended with a non-zero code: no further reports
};
