#pragma once
// The error line of a launcher that runs as a service. A service has no console, so its error
// line goes to the Application event log, where an administrator can read it afterwards.
#include <string>

// Writes the error line for `message` (the title of string 110, ": " and the message) as one
// error entry of the Application event log, with `source` (the service name) as its source and
// `eventId` (the launcher's exit code for the error) as its event id. Never throws; a log that
// cannot be written is left alone, as nothing more can be reported.
void writeErrorToEventLog(const std::wstring& source, unsigned eventId,
                          const std::wstring& message) noexcept;
