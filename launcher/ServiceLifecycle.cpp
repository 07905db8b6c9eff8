/*
 * Each public call takes the one mutex and decides what to report; the private report helpers
 * expect that lock held and pass status_ to report_. Once stopped_ is set, reportState drops every
 * later report, launching_ holds back a stop's "stopped" until the launch settles, and ending_
 * silences stops after a failing exit.
 */
#include "ServiceLifecycle.h"

bool ServiceLifecycle::begin() {
    const std::lock_guard lock(mutex_);
    // A stop that came before begin() has already reported "stopped".
    if (stopped_) return false;
    reportState(service_state::StartPending);
    launching_ = true;
    return true;
}

void ServiceLifecycle::launched(EndProgram endProgram) {
    const std::lock_guard lock(mutex_);
    launching_ = false;
    if (stopRequested_) {
        // The stop came while the program was being started: it must not outlive the service.
        endProgram();
        return;
    }
    endProgram_ = std::move(endProgram);
    reportState(service_state::Running);
}

void ServiceLifecycle::launchFailed(std::uint32_t exitCode) {
    const std::lock_guard lock(mutex_);
    launching_ = false;
    // The failure's codes are reported even when a stop was waiting for the launch.
    reportStopped(kServiceSpecificError, exitCode);
}

void ServiceLifecycle::stop() {
    const std::lock_guard lock(mutex_);
    // After a failing exit the process ends with that code, so a later stop reports nothing.
    if (stopped_ || ending_) return;
    reportStopPending();
    stopRequested_ = true;
    if (endProgram_) {
        endProgram_();
        // Cleared so that a second stop or shutdown control cannot end the program twice.
        endProgram_ = nullptr;
    } else if (!launching_) {
        // For example, stop() before begin(): StopPending then Stopped, and begin() then returns
        // false.
        reportStopped(0, 0);
    }
}

bool ServiceLifecycle::programEnded(std::uint32_t exitCode) {
    const std::lock_guard lock(mutex_);
    endProgram_ = nullptr;
    if (stopped_) return false;
    // Exit code 3 with no stop: ending_ is set, nothing is reported, and true is returned.
    if (!stopRequested_ && exitCode != 0) {
        ending_ = true;
        return true;
    }
    // An exit with 0 and no stop has not reported StopPending yet.
    reportStopPending();
    reportStopped(0, 0);
    return !stopRequested_;
}

bool ServiceLifecycle::stopped() const {
    const std::lock_guard lock(mutex_);
    return stopped_;
}

ServiceStatusRecord ServiceLifecycle::status() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

// The report functions are called with the lock held.
void ServiceLifecycle::reportState(std::uint32_t state) {
    if (stopped_) return;
    status_.currentState = state;
    status_.controlsAccepted = state == service_state::Running ? 1 : 0;
    report_(status_);
}

void ServiceLifecycle::reportStopPending() {
    // Keeps stop() and programEnded() from reporting StopPending twice.
    if (status_.currentState != service_state::StopPending) reportState(service_state::StopPending);
}

void ServiceLifecycle::reportStopped(std::uint32_t win32ExitCode, std::uint32_t serviceExitCode) {
    if (stopped_) return;
    status_.win32ExitCode = win32ExitCode;
    status_.serviceSpecificExitCode = serviceExitCode;
    status_.checkPoint = 0;
    status_.waitHint = 0;
    reportState(service_state::Stopped);
    // Set only after the Stopped record goes out, since reportState skips every report once it is
    // set.
    stopped_ = true;
}
