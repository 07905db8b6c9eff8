#include "JvmValidation.h"

#include "FilePath.h"
#include "ScopedHandle.h"
#include "SelectionRules.h"
#include "VerifyOutput.h"
#include "VmToken.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Verify.jar in the folder, else in its jvmspecs subfolder (unless the folder is that already);
// empty when neither is a file.
std::wstring VerifyArchive(const std::wstring& folder) {
    std::wstring archive = folder + L"\\Verify.jar";
    if (!FilePath(archive).exists() && !EndsWith(folder, L"jvmspecs") &&
        !EndsWith(folder, L"jvmspecs\\"))
        archive = folder + L"\\jvmspecs\\Verify.jar";
    const FilePath path(archive);
    if (!path.exists() || path.isDirectory()) return {};
    return archive;
}

std::wstring VerifyCommandLine(const std::wstring& executable, const std::wstring& archive,
                               const std::map<std::wstring, std::wstring>& expected) {
    std::wstring line = L"\"" + executable + L"\" -classpath \"" + archive + L"\" Verify";
    for (const auto& entry : expected) (line += L' ') += entry.first;
    return line;
}

// Appends what the pipe holds now; false when the pipe has been closed by every writer.
bool ReadAvailable(HANDLE pipe, std::string& bytes) {
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) return true;
        char block[4096];
        DWORD read = 0;
        if (!::ReadFile(pipe, block, sizeof(block), &read, nullptr)) return false;
        bytes.append(block, read);
    }
}

std::wstring FromUtf8(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), length);
    return text;
}

// What a process run for its output gave: its output, or why there is none.
struct CollectedOutput {
    std::optional<std::string> output;
    std::wstring failure;
};

// Starts the command with both standard output and standard error on the pipe and collects
// its output while it runs, for at most the time limit. No output when it cannot be started or
// is still running at the limit.
CollectedOutput RunCollectingOutput(std::wstring commandLine, const std::wstring& workingDirectory) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    corvane::KernelHandle readEnd, writeEnd;
    if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 0))
        return {std::nullopt, L"no pipe for Verify (Windows error " + std::to_wstring(::GetLastError()) + L")"};

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    PROCESS_INFORMATION info{};
    const wchar_t* directory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                          nullptr, directory, &startup, &info))
        return {std::nullopt, L"Verify could not be started (Windows error " +
                                  std::to_wstring(::GetLastError()) + L")"};
    const corvane::KernelHandle process(info.hProcess);
    const corvane::KernelHandle thread(info.hThread);

    // The pipe is drained while the process runs: a process that prints more than the pipe
    // holds would otherwise wait for room until the time limit and be rejected.
    std::string output;
    const ULONGLONG deadline = ::GetTickCount64() + kPropertyCheckTimeoutMs;
    for (;;) {
        ReadAvailable(readEnd.get(), output);
        const ULONGLONG now = ::GetTickCount64();
        const DWORD slice = now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20));
        const DWORD waited = ::WaitForSingleObject(process.get(), slice);
        if (waited == WAIT_OBJECT_0) break;
        if (waited != WAIT_TIMEOUT || now >= deadline)
            return {std::nullopt, L"Verify ran past " + std::to_wstring(kPropertyCheckTimeoutMs) + L" ms"};
    }
    writeEnd.Reset();
    // Everything the process wrote is in the pipe once it has ended; what a process it started
    // may still write later is not waited for.
    ReadAvailable(readEnd.get(), output);
    return {std::move(output), {}};
}

}  // namespace

int RunValidator(JavaVm& vm, const std::wstring& argument) {
    JavaOptions options;
    options.ClassPath = vm.options.ClassPath;
    options.mainClass = L"com.orvex.util.jvm.Validator";
    options.programArguments = {L"1", argument};
    try {
        const corvane::KernelHandle process(vm.buildCommandLine(options, true));
        DWORD code = 0;
        if (!::GetExitCodeProcess(process.get(), &code)) return -1;
        return static_cast<int>(code);
    } catch (const std::exception&) {
        return -1;
    }
}

TokenVerdict JudgeToken(JavaVm& vm, const std::wstring& token) {
    return JudgeToken(token, vm.kind, vm.version,
                      [&vm](const std::wstring& argument) { return RunValidator(vm, argument); });
}

std::vector<JavaVm*> CandidateSearch(const std::vector<std::wstring>& tokens,
                                     std::int32_t platform, const JavaOptions& options,
                                     const VmInventory& inventory, const SelectionReport& report) {
    std::vector<JavaVm*> candidates;
    for (const std::wstring& token : tokens) {
        for (const auto& entry : inventory.entries()) {
            JavaVm* vm = entry.get();
            if (std::find(candidates.begin(), candidates.end(), vm) != candidates.end()) continue;
            // The description looks at the disk; it is made only for a report that is read.
            const auto verdictLine = [&](const std::wstring& verdict) {
                if (report.enabled())
                    report.line(L"list search, token " + token + L", " + vm->origin + L": " +
                                DescribeVm(*vm) + L": " + verdict);
            };
            if (BitnessRefused(vm->is64Bit, platform)) {
                verdictLine(L"refused by bitness (platform " + std::to_wstring(platform) +
                            (platform == 1 ? L" refuses 32-bit VMs)" : L" refuses 64-bit VMs)"));
                continue;
            }
            vm->options = options;
            const TokenVerdict verdict = JudgeToken(*vm, token);
            verdictLine((verdict.matched ? L"candidate, " : L"refused by ") + verdict.reason);
            if (verdict.matched) candidates.push_back(vm);
        }
    }
    return candidates;
}

PropertyCheckVerdict CheckJavaProperties(const std::wstring& specificationFolder,
                                         const std::wstring& executable,
                                         const std::map<std::wstring, std::wstring>& expected) {
    const std::wstring archive = VerifyArchive(specificationFolder);
    if (archive.empty()) return {false, L"no Verify.jar in " + specificationFolder};
    const std::wstring directory =
        specificationFolder.empty() ? std::wstring() : FilePath(specificationFolder).fullPath(false).text();
    const CollectedOutput run =
        RunCollectingOutput(VerifyCommandLine(executable, archive, expected), directory);
    if (!run.output) return {false, run.failure};
    if (const auto mismatch = PropertiesMismatch(FromUtf8(*run.output), expected))
        return {false, *mismatch};
    return {true, {}};
}
