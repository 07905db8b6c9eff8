#pragma once
// The states a service reports to the service control manager, and the order in which it may
// report them. The service main thread, the worker thread that launches the Java program and the
// control handler all report through one ServiceLifecycle, which serialises the reports, so that
// a stop on one thread and the worker's "running" on another cannot leave the manager told
// "running" after "stopped". Nothing is reported after SERVICE_STOPPED.
//
// A stop ends the Java program at once but reports SERVICE_STOPPED only when the program has
// ended (programEnded): that report lets the dispatcher return and the process end, and the
// control handler must have answered the manager by then.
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

// The fields of SERVICE_STATUS.
struct ServiceStatusRecord {
    std::uint32_t serviceType = 0x10;        // SERVICE_WIN32_OWN_PROCESS
    std::uint32_t currentState = 0;
    std::uint32_t controlsAccepted = 0;      // 1 (SERVICE_ACCEPT_STOP) while running
    std::uint32_t win32ExitCode = 0;         // ERROR_SERVICE_SPECIFIC_ERROR after a failed launch
    std::uint32_t serviceSpecificExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 5000;           // milliseconds, until the service stops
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

    // The worker launched the Java program; `endProgram` terminates it. Reports SERVICE_RUNNING,
    // unless a stop came while the launch was under way: then the program is ended at once and
    // "running" is never reported. Either way the worker then waits for the program's end.
    void launched(EndProgram endProgram);

    // The launch failed with `exitCode` (the launcher's exit code for the error): reports
    // SERVICE_STOPPED with that code as the service-specific exit code. Nothing happens when the
    // service has already stopped.
    void launchFailed(std::uint32_t exitCode);

    // A stop or shutdown control: reports SERVICE_STOP_PENDING and ends the program when one
    // runs; programEnded() then reports SERVICE_STOPPED. With no program, and none being
    // launched, SERVICE_STOPPED is reported at once. Does nothing once the service has stopped or
    // is ending with the program's own code.
    void stop();

    // The Java program has ended with `exitCode`. After a stop, or when the code is 0, the stop
    // completes: exit codes, check point and wait hint are cleared and SERVICE_STOPPED is
    // reported (with SERVICE_STOP_PENDING first when no stop had reported it). Any other code is
    // never followed by a report, so that the process can end with it and leave the service to the
    // manager's recovery actions. Returns true when the process must now end with `exitCode`
    // (the program ended by itself), false when a stop ended it.
    bool programEnded(std::uint32_t exitCode);

    // SERVICE_STOPPED has been reported.
    bool stopped() const;

    // The record as last reported.
    ServiceStatusRecord status() const;

private:
    void reportState(std::uint32_t state);
    void reportStopPending();
    void reportStopped(std::uint32_t win32ExitCode, std::uint32_t serviceExitCode);

    mutable std::mutex mutex_;
    Report report_;
    ServiceStatusRecord status_;
    EndProgram endProgram_;     // set while the program runs; cleared once it was ended
    bool launching_ = false;
    bool stopRequested_ = false;
    bool stopped_ = false;
    bool ending_ = false;       // the program ended with a non-zero code: no further reports
};
