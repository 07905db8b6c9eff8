// The launcher's entry point: parse the command line, build the Launcher, run the Java program,
// pause when asked, and report any failure as one error line followed by a non-zero exit code.
// With "-qmvrxservice NAME" the process runs as that Windows service instead (ServiceVRX).
#include "CommandLine.h"
#include "Console.h"
#include "ErrorLine.h"
#include "EventLog.h"
#include "Launcher.h"
#include "PropertySet.h"
#include "ScopedHandle.h"
#include "ServiceVRX.h"
#include "Strings.h"
#include "Wow64.h"

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

// An argument after the program name is "silent" in any letter case (the system's own splitting).
bool silentArgument() {
    int count = 0;
    corvane::LocalMemory memory(reinterpret_cast<HLOCAL>(CommandLineToArgvW(GetCommandLineW(), &count)));
    wchar_t** arguments = static_cast<wchar_t**>(memory.get());
    if (arguments == nullptr) return false;
    for (int i = 1; i < count; ++i) {
        if (asciiLower(arguments[i]) == L"silent") return true;
    }
    return false;
}

void pauseIfAsked(const Launcher& launcher) {
    if (!launcher.properties.readPauseFlag(keys::ConsolePause) && !controlKeyDown()) return;
    Console::instance().writeLine(STD_OUTPUT_HANDLE, L"[press enter to close this window]");
    getwchar();
}

// The error line on the console; a service has none, so in service mode it also goes to the
// event log under the service's name.
int report(const CommandLine& commandLine, const FailureReport& failure) {
    Console::instance().writeErrorLine(failure.message);
    if (commandLine.isService) {
        writeErrorToEventLog(commandLine.serviceName, static_cast<unsigned>(failure.exitCode), failure.message);
    }
    return failure.exitCode;
}

int runLauncher(const CommandLine& commandLine) {
    if (commandLine.isService) {
        ServiceVRX& service = ServiceVRX::instance(commandLine);
        service.startService();
        return service.exitCode();
    }
    Launcher launcher(commandLine);
    launcher.silent = launcher.silent || silentArgument();
    launcher.run(true);
    pauseIfAsked(launcher);
    return launcher.exitCode();
}

}  // namespace

// Every reported failure ends with a non-zero exit code (launcher/EXIT_CODES.md), so that the
// installer stub, and whoever started it, can tell a failed launch from a successful one.
int wmain() {
    disableWow64Redirection();
    const CommandLine commandLine = CommandLine::parse(GetCommandLineW());
    try {
        return runLauncher(commandLine);
    } catch (...) {
        return report(commandLine, reportForCurrentException());
    }
}
