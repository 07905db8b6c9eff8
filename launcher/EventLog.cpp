#include "EventLog.h"

#include "ErrorLine.h"
#include "ScopedHandle.h"
#include "StringTable.h"

void writeErrorToEventLog(const std::wstring& source, unsigned eventId,
                          const std::wstring& message) noexcept {
    try {
        std::wstring line = errorLineText(errorTitle(), message);
        if (!line.empty() && line.back() == L'\n') line.pop_back();
        // No message file is registered for the source, so the viewer shows the text as the
        // entry's inserted string.
        const corvane::EventSource log(RegisterEventSourceW(nullptr, source.c_str()));
        if (!log) return;
        const wchar_t* strings[] = {line.c_str()};
        ReportEventW(log.get(), EVENTLOG_ERROR_TYPE, 0, eventId, nullptr, 1, 0, strings, nullptr);
    } catch (...) {
        // Out of memory while building the line: nothing more can be reported.
    }
}
