#include "ServiceLifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the manager was told, in order, and how often the program was ended.
struct Manager {
    std::vector<ServiceStatusRecord> reports;
    int programsEnded = 0;

    std::vector<std::uint32_t> states() const {
        std::vector<std::uint32_t> out;
        for (const auto& r : reports) out.push_back(r.currentState);
        return out;
    }
};

// One step of a service's life, as the three threads drive it.
enum class Step { Begin, Launched, LaunchFailed3, Stop, Ended0, Ended3 };

std::string name(Step step) {
    switch (step) {
        case Step::Begin: return "begin";
        case Step::Launched: return "launched";
        case Step::LaunchFailed3: return "launch failed (3)";
        case Step::Stop: return "stop";
        case Step::Ended0: return "program ended (0)";
        case Step::Ended3: return "program ended (3)";
    }
    return "?";
}

}  // namespace

TEST(ServiceLifecycle, ReportsInEveryOrderOfEvents) {
    using namespace service_state;
    struct Case {
        std::vector<Step> steps;
        std::vector<std::uint32_t> states;
        int programsEnded;
    } cases[] = {
        {{Step::Begin, Step::Launched}, {StartPending, Running}, 0},
        // A stop ends the program; "stopped" follows once the program has ended.
        {{Step::Begin, Step::Launched, Step::Stop}, {StartPending, Running, StopPending}, 1},
        {{Step::Begin, Step::Launched, Step::Stop, Step::Ended0}, {StartPending, Running, StopPending, Stopped}, 1},
        // Stop and shutdown may both arrive; the program is ended once.
        {{Step::Begin, Step::Launched, Step::Stop, Step::Stop, Step::Ended0},
         {StartPending, Running, StopPending, Stopped}, 1},
        // A program that ended with its own code just as the stop came: the stop completes.
        {{Step::Begin, Step::Launched, Step::Stop, Step::Ended3}, {StartPending, Running, StopPending, Stopped}, 1},
        // The program ended by itself with 0: nothing is left to terminate.
        {{Step::Begin, Step::Launched, Step::Ended0}, {StartPending, Running, StopPending, Stopped}, 0},
        {{Step::Begin, Step::Launched, Step::Ended0, Step::Stop}, {StartPending, Running, StopPending, Stopped}, 0},
        // A program that fails ends the process without "stopped", also when a stop follows.
        {{Step::Begin, Step::Launched, Step::Ended3}, {StartPending, Running}, 0},
        {{Step::Begin, Step::Launched, Step::Ended3, Step::Stop}, {StartPending, Running}, 0},
        // A stop while the program is being started: no "running"; the program is ended as soon
        // as it exists, and "stopped" follows its end.
        {{Step::Begin, Step::Stop, Step::Launched}, {StartPending, StopPending}, 1},
        {{Step::Begin, Step::Stop, Step::Stop, Step::Launched, Step::Ended0}, {StartPending, StopPending, Stopped}, 1},
        {{Step::Begin, Step::Stop, Step::LaunchFailed3}, {StartPending, StopPending, Stopped}, 0},
        {{Step::Begin, Step::LaunchFailed3}, {StartPending, Stopped}, 0},
        {{Step::Begin, Step::LaunchFailed3, Step::Stop}, {StartPending, Stopped}, 0},
        // A stop before the service main function began: nothing is started afterwards.
        {{Step::Stop, Step::Begin}, {StopPending, Stopped}, 0},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (Step step : c.steps) trace += name(step) + ", ";
        SCOPED_TRACE(trace);
        Manager manager;
        ServiceLifecycle lifecycle([&](const ServiceStatusRecord& r) { manager.reports.push_back(r); });
        for (Step step : c.steps) {
            switch (step) {
                case Step::Begin: lifecycle.begin(); break;
                case Step::Launched: lifecycle.launched([&] { ++manager.programsEnded; }); break;
                case Step::LaunchFailed3: lifecycle.launchFailed(3); break;
                case Step::Stop: lifecycle.stop(); break;
                case Step::Ended0: lifecycle.programEnded(0); break;
                case Step::Ended3: lifecycle.programEnded(3); break;
            }
        }
        EXPECT_EQ(manager.states(), c.states);
        EXPECT_EQ(manager.programsEnded, c.programsEnded);
    }
}

TEST(ServiceLifecycle, StatusFields) {
    std::vector<ServiceStatusRecord> reports;
    ServiceLifecycle lifecycle([&](const ServiceStatusRecord& r) { reports.push_back(r); });
    ASSERT_TRUE(lifecycle.begin());
    lifecycle.launched([] {});
    lifecycle.stop();
    lifecycle.programEnded(0);
    ASSERT_EQ(reports.size(), 4u);
    for (const auto& r : reports) {
        EXPECT_EQ(r.serviceType, 0x10u);
        EXPECT_EQ(r.win32ExitCode, 0u);
        EXPECT_EQ(r.serviceSpecificExitCode, 0u);
        EXPECT_EQ(r.checkPoint, 0u);
        // Only a running service accepts the stop control.
        EXPECT_EQ(r.controlsAccepted, r.currentState == service_state::Running ? 1u : 0u);
    }
    EXPECT_EQ(reports[0].waitHint, 5000u);
    EXPECT_EQ(reports[3].waitHint, 0u);
}

TEST(ServiceLifecycle, AFailedLaunchTellsItsExitCode) {
    // Also when a stop was waiting for the launch: the reason the service ended wins.
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "after a stop" : "alone");
        std::vector<ServiceStatusRecord> reports;
        ServiceLifecycle lifecycle([&](const ServiceStatusRecord& r) { reports.push_back(r); });
        lifecycle.begin();
        if (stopFirst) lifecycle.stop();
        lifecycle.launchFailed(4);
        const ServiceStatusRecord& last = reports.back();
        EXPECT_EQ(last.currentState, service_state::Stopped);
        EXPECT_EQ(last.win32ExitCode, kServiceSpecificError);
        EXPECT_EQ(last.serviceSpecificExitCode, 4u);
        EXPECT_EQ(last.waitHint, 0u);
        EXPECT_TRUE(lifecycle.stopped());
        EXPECT_EQ(lifecycle.status().serviceSpecificExitCode, 4u);
    }
}

// What programEnded() tells the service main thread: end the process with the program's code
// (true), or leave it to the dispatcher after a stop (false).
TEST(ServiceLifecycle, WhoEndsTheProcess) {
    struct Case {
        const char* name;
        bool stop;
        std::uint32_t exitCode;
        bool endProcess;
    } cases[] = {
        {"ended by itself with 0", false, 0, true},
        {"ended by itself with 3", false, 3, true},
        {"terminated by a stop", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceLifecycle lifecycle([](const ServiceStatusRecord&) {});
        ASSERT_TRUE(lifecycle.begin());
        lifecycle.launched([] {});
        if (c.stop) lifecycle.stop();
        EXPECT_EQ(lifecycle.programEnded(c.exitCode), c.endProcess);
        EXPECT_EQ(lifecycle.stopped(), c.exitCode == 0);
    }
    ServiceLifecycle stoppedEarly([](const ServiceStatusRecord&) {});
    stoppedEarly.stop();
    EXPECT_TRUE(stoppedEarly.stopped());
    EXPECT_FALSE(stoppedEarly.begin());
}

// The worker's launch and the program's end on one thread, a stop on another, started together
// many times: whatever the interleaving, "stopped" is reported once and last, "running" never
// follows "stop pending", and the program is ended at most once.
TEST(ServiceLifecycle, StopRacingTheLaunch) {
    using namespace service_state;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint32_t> states;
        int ended = 0;
        ServiceLifecycle lifecycle([&](const ServiceStatusRecord& r) { states.push_back(r.currentState); });
        ASSERT_TRUE(lifecycle.begin());
        std::thread worker([&] {
            lifecycle.launched([&] { ++ended; });
            lifecycle.programEnded(0);
        });
        std::thread control([&] { lifecycle.stop(); });
        worker.join();
        control.join();

        ASSERT_FALSE(states.empty());
        ASSERT_EQ(states.back(), Stopped) << "round " << round;
        ASSERT_EQ(std::count(states.begin(), states.end(), Stopped), 1) << "round " << round;
        const auto pending = std::find(states.begin(), states.end(), StopPending);
        ASSERT_EQ(std::find(pending, states.end(), Running), states.end()) << "round " << round;
        ASSERT_LE(ended, 1) << "round " << round;
    }
}
