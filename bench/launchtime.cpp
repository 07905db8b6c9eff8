// Times command lines started from Windows itself, so that what a Unix caller pays to start Wine
// is not in the figures: each round starts every command once, in turn, and waits for it.
//
//   launchtime RUNS [--env NAME=VALUE]... NAME=COMMAND-LINE...
//
// The variables are set for the commands. Round 0 warms the caches and is not counted. Prints one
// line per command: its name, the median milliseconds over RUNS rounds and every sample; exits
// non-zero when a command cannot be started or exits with a code other than 0.
#include "ScopedHandle.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Command {
    std::wstring name;
    std::wstring line;
    std::vector<double> samples;
};

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Runs the command line once, its output going nowhere; the time from before CreateProcessW to
// the end of the wait, or a negative value when it cannot be started or fails.
double RunOnce(const std::wstring& commandLine, HANDLE nowhere) {
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nowhere;
    startup.hStdError = nowhere;
    PROCESS_INFORMATION info{};
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &info))
        return -1;
    const corvane::KernelHandle process(info.hProcess);
    const corvane::KernelHandle thread(info.hThread);
    ::WaitForSingleObject(process.get(), INFINITE);
    ::QueryPerformanceCounter(&end);
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code) || code != 0) return -1;
    return Milliseconds(start, end);
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: launchtime RUNS [--env NAME=VALUE]... NAME=COMMAND-LINE...\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    std::vector<Command> commands;
    for (int i = 2; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--env" && i + 1 < argc) {
            const std::wstring assignment = argv[++i];
            const size_t equals = assignment.find(L'=');
            ::SetEnvironmentVariableW(assignment.substr(0, equals).c_str(),
                                      assignment.substr(equals + 1).c_str());
            continue;
        }
        const size_t equals = argument.find(L'=');
        commands.push_back({argument.substr(0, equals), argument.substr(equals + 1), {}});
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const corvane::KernelHandle nowhere(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE,
                                                      &inheritable, OPEN_EXISTING, 0, nullptr));
    for (int round = 0; round <= runs; ++round) {
        for (Command& command : commands) {
            const double ms = RunOnce(command.line, nowhere.get());
            if (ms < 0) {
                std::fwprintf(stderr, L"launchtime: %ls failed\n", command.line.c_str());
                return 1;
            }
            if (round > 0) command.samples.push_back(ms);
        }
    }
    for (const Command& command : commands) {
        std::wprintf(L"%ls %.2f", command.name.c_str(), Median(command.samples));
        for (double sample : command.samples) std::wprintf(L" %.2f", sample);
        std::wprintf(L"\n");
    }
    return 0;
}
