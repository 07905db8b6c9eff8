#pragma once
// The selection report: when the launcher runs with VRX_DEBUG set to "true", the VM selection
// says on standard error where it looked, every candidate it considered with its verdict and
// reason, and the VM it chose, so that a user who is told no VM was found can see why. A report
// made without a sink says nothing and costs nothing.
#include "JavaVersion.h"

#include <functional>
#include <string>
#include <utility>

class SelectionReport {
public:
    using Sink = std::function<void(const std::wstring& line)>;

    SelectionReport() = default;
    explicit SelectionReport(Sink sink) : sink_(std::move(sink)) {}

    bool enabled() const { return static_cast<bool>(sink_); }
    // Hands one line, prefixed with "VM search: ", to the sink.
    void line(const std::wstring& text) const {
        if (sink_) sink_(L"VM search: " + text);
    }

private:
    Sink sink_;
};

// A version as Java writes it: "1.8.0_201" up to Java 8, "11.0.2" after it; "unknown version"
// for a version nothing could tell.
std::wstring VersionText(JavaVersion version);
