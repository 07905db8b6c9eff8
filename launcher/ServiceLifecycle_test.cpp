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
        {{Step::Begin, Step::Launched, Step::Stop}, {StartPending, Running, StopPending, Stopped}, 1},
        // Stop and shutdown may both arrive; the second finds the service stopped.
        {{Step::Begin, Step::Launched, Step::Stop, Step::Stop}, {StartPending, Running, StopPending, Stopped}, 1},
        // The program ended by itself: nothing is left to terminate.
        {{Step::Begin, Step::Launched, Step::Ended0}, {StartPending, Running, StopPending, Stopped}, 0},
        // Terminated by the stop, the program ends with 0; that is no second stop.
        {{Step::Begin, Step::Launched, Step::Stop, Step::Ended0}, {StartPending, Running, StopPending, Stopped}, 1},
        // A program that fails ends the process without "stopped", also when a stop follows.
        {{Step::Begin, Step::Launched, Step::Ended3}, {StartPending, Running}, 0},
        {{Step::Begin, Step::Launched, Step::Ended3, Step::Stop}, {StartPending, Running}, 0},
        // A stop while the program is being started: no "running"; the program is ended as soon
        // as it exists, and only then is "stopped" reported.
        {{Step::Begin, Step::Stop, Step::Launched}, {StartPending, StopPending, Stopped}, 1},
        {{Step::Begin, Step::Stop, Step::Stop, Step::Launched}, {StartPending, StopPending, Stopped}, 1},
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
    ASSERT_TRUE(lifecycle.launched([] {}));
    lifecycle.stop();
    ASSERT_EQ(reports.size(), 4u);
    for (const auto& r : reports) {
        EXPECT_EQ(r.serviceType, 0x10u);
        EXPECT_EQ(r.win32ExitCode, 0u);
        EXPECT_EQ(r.checkPoint, 0u);
        // Only a running service accepts the stop control.
        EXPECT_EQ(r.controlsAccepted, r.currentState == service_state::Running ? 1u : 0u);
    }
    EXPECT_EQ(reports[0].waitHint, 5000u);
    EXPECT_EQ(reports[3].waitHint, 0u);
    EXPECT_EQ(lifecycle.status().serviceSpecificExitCode, 0u);
}

TEST(ServiceLifecycle, AFailedLaunchTellsItsExitCode) {
    std::vector<ServiceStatusRecord> reports;
    ServiceLifecycle lifecycle([&](const ServiceStatusRecord& r) { reports.push_back(r); });
    lifecycle.begin();
    lifecycle.launchFailed(4);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].currentState, service_state::Stopped);
    EXPECT_EQ(reports[1].win32ExitCode, kServiceSpecificError);
    EXPECT_EQ(reports[1].serviceSpecificExitCode, 4u);
    EXPECT_EQ(reports[1].waitHint, 0u);
    EXPECT_TRUE(lifecycle.stopped());
    EXPECT_EQ(lifecycle.status().serviceSpecificExitCode, 4u);
}

TEST(ServiceLifecycle, DecisionsTheThreadsActOn) {
    ServiceLifecycle lifecycle([](const ServiceStatusRecord&) {});
    EXPECT_TRUE(lifecycle.begin());
    EXPECT_TRUE(lifecycle.launched([] {}));
    EXPECT_TRUE(lifecycle.programEnded(0));
    EXPECT_TRUE(lifecycle.stopped());
    // Once stopped, the service main thread only ends: the program was terminated by the stop.
    EXPECT_FALSE(lifecycle.programEnded(0));

    ServiceLifecycle stoppedEarly([](const ServiceStatusRecord&) {});
    stoppedEarly.stop();
    EXPECT_FALSE(stoppedEarly.begin());

    ServiceLifecycle stoppedWhileStarting([](const ServiceStatusRecord&) {});
    stoppedWhileStarting.begin();
    stoppedWhileStarting.stop();
    EXPECT_FALSE(stoppedWhileStarting.stopped());
    EXPECT_FALSE(stoppedWhileStarting.launched([] {}));
    EXPECT_TRUE(stoppedWhileStarting.stopped());
}

// The worker's "running" and a stop on another thread, started together many times: whatever
// the interleaving, the manager is never told anything after "stopped", never "running" after
// "stop pending", and the program is ended exactly once.
TEST(ServiceLifecycle, StopRacingTheLaunch) {
    using namespace service_state;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint32_t> states;
        int ended = 0;
        ServiceLifecycle lifecycle([&](const ServiceStatusRecord& r) { states.push_back(r.currentState); });
        ASSERT_TRUE(lifecycle.begin());
        std::thread worker([&] { lifecycle.launched([&] { ++ended; }); });
        std::thread control([&] { lifecycle.stop(); });
        worker.join();
        control.join();

        ASSERT_FALSE(states.empty());
        ASSERT_EQ(states.back(), Stopped) << "round " << round;
        ASSERT_EQ(std::count(states.begin(), states.end(), Stopped), 1) << "round " << round;
        const auto pending = std::find(states.begin(), states.end(), StopPending);
        ASSERT_EQ(std::find(pending, states.end(), Running), states.end()) << "round " << round;
        ASSERT_EQ(ended, 1) << "round " << round;
    }
}
