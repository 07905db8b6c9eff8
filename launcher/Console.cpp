#include "Console.h"

#include "CodePage.h"
#include "ErrorLine.h"
#include "StringTable.h"
#include "Strings.h"
#include "TemporaryPropertyFile.h"

#include <cstdio>

const Console& Console::instance() {
    static const Console console;
    return console;
}

namespace {

// Keeps the thread's last error across a write: callers report GetLastError after a message.
class KeepLastError {
public:
    KeepLastError() : error_(GetLastError()) {}
    ~KeepLastError() { SetLastError(error_); }
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;

private:
    DWORD error_;
};

// Line ends as CR LF, as files and pipes on Windows expect them.
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t c : text) {
        if (c == L'\n' && (out.empty() || out.back() != L'\r')) out += L'\r';
        out += c;
    }
    return out;
}

}  // namespace

void Console::write(DWORD standardHandle, const std::wstring& text, OffConsole offConsole) const noexcept {
    const KeepLastError keep;
    try {
        std::fflush(stdout);
        std::fflush(stderr);
        const HANDLE handle = GetStdHandle(standardHandle);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
        // WriteConsoleW fails on anything but a console; that failure is the test. (GetConsoleMode
        // cannot decide it: the "CONOUT$" handle is write-only.)
        DWORD written = 0;
        if (WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return;
        if (offConsole == OffConsole::Dropped) return;
        UINT codePage = GetConsoleOutputCP();
        if (codePage == 0) codePage = GetOEMCP();
        const std::string encoded = corvane::ToCodePage(codePage, WithCrLf(text));
        if (encoded.empty()) return;
        WriteFile(handle, encoded.data(), static_cast<DWORD>(encoded.size()), &written, nullptr);
    } catch (...) {
        // Out of memory while building the line: nothing more can be reported.
    }
}

void Console::writeLine(DWORD standardHandle, const std::wstring& text, OffConsole offConsole) const noexcept {
    try {
        write(standardHandle, text.ends_with(L'\n') ? text : text + L'\n', offConsole);
    } catch (...) {
        // Out of memory while building the line: nothing more can be reported.
    }
}

void Console::writeErrorLine(const std::wstring& message) const noexcept {
    try {
        writeLine(STD_ERROR_HANDLE, errorLineText(errorTitle(), message), OffConsole::Dropped);
    } catch (...) {
        // Out of memory while building the line: nothing more can be reported.
    }
}

// GetKeyState answers from the thread's own keyboard state. A console thread without a message
// queue may never have been given one (Wine leaves it empty), so the key is also taken as down
// when the system-wide state says so at this moment.
bool controlKeyDown() {
    return GetKeyState(VK_CONTROL) < 0 || (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
}

void prepareConsole(const std::wstring& title) {
    const bool control = controlKeyDown();
    SetConsoleTitleW(title.c_str());
    // _wfreopen on the standard streams also sets the process's standard handles, which the
    // child process then receives (createJavaProcess hands it GetStdHandle's handles).
    _wfreopen(L"CONIN$", L"r", stdin);
    _wfreopen(L"CONOUT$", L"w", stdout);
    _wfreopen(L"CONOUT$", L"w", stderr);
    if (control) {
        TemporaryPropertyFile::instance().append(
            L"vrx.control-key=true\nvrx.stderr.redirect=console\nvrx.stdout.redirect=console\n");
    }
}
