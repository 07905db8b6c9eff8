#include "ServiceLifecycle.h"

bool ServiceLifecycle::begin() {
    const std::lock_guard lock(mutex_);
    if (stopped_) return false;
    reportState(service_state::StartPending);
    launching_ = true;
    return true;
}

bool ServiceLifecycle::launched(EndProgram endProgram) {
    const std::lock_guard lock(mutex_);
    launching_ = false;
    endProgram_ = std::move(endProgram);
    if (stopRequested_) {
        // The stop came while the program was being started: it must not outlive the service.
        finishStop();
        return false;
    }
    reportState(service_state::Running);
    return true;
}

void ServiceLifecycle::launchFailed(std::uint32_t exitCode) {
    const std::lock_guard lock(mutex_);
    launching_ = false;
    if (stopped_) return;
    status_.win32ExitCode = kServiceSpecificError;
    status_.serviceSpecificExitCode = exitCode;
    status_.checkPoint = 0;
    status_.waitHint = 0;
    reportState(service_state::Stopped);
    stopped_ = true;
}

void ServiceLifecycle::stop() {
    const std::lock_guard lock(mutex_);
    stopLocked();
}

// Called with the lock held.
void ServiceLifecycle::stopLocked() {
    if (stopped_ || ending_) return;
    if (status_.currentState != service_state::StopPending) reportState(service_state::StopPending);
    if (launching_) {
        stopRequested_ = true;
        return;
    }
    finishStop();
}

bool ServiceLifecycle::programEnded(std::uint32_t exitCode) {
    const std::lock_guard lock(mutex_);
    if (stopped_) return false;
    if (exitCode != 0) {
        ending_ = true;
        return true;
    }
    // The program has ended by itself: nothing is left to terminate.
    endProgram_ = nullptr;
    stopLocked();
    return true;
}

bool ServiceLifecycle::stopped() const {
    const std::lock_guard lock(mutex_);
    return stopped_;
}

ServiceStatusRecord ServiceLifecycle::status() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

// Called with the lock held.
void ServiceLifecycle::reportState(std::uint32_t state) {
    if (stopped_) return;
    status_.currentState = state;
    status_.controlsAccepted = state == service_state::Running ? 1 : 0;
    report_(status_);
}

// Called with the lock held.
void ServiceLifecycle::finishStop() {
    if (endProgram_) {
        endProgram_();
        endProgram_ = nullptr;
    }
    status_.win32ExitCode = 0;
    status_.serviceSpecificExitCode = 0;
    status_.checkPoint = 0;
    status_.waitHint = 0;
    reportState(service_state::Stopped);
    stopped_ = true;
}
