#pragma once
// The console the launcher and its Java program share.
#include "win32.h"

#include <string>

class Console {
public:
    // The process-wide console object (it has no state of its own).
    static const Console& instance();

    HANDLE input() const { return GetStdHandle(STD_INPUT_HANDLE); }
    HANDLE output() const { return GetStdHandle(STD_OUTPUT_HANDLE); }
    HANDLE error() const { return GetStdHandle(STD_ERROR_HANDLE); }

    // What becomes of a line for a standard handle that is not a console (a file or a pipe).
    enum class OffConsole { Encoded, Dropped };

    // Everything the launcher writes on its console goes through here. Writes `text` to a standard
    // handle (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE). On a console the text goes as wide
    // characters (WriteConsoleW), so every character of every language arrives. Otherwise, unless
    // dropped, it goes in the console's output code page (the OEM code page when the process has
    // no console) with line ends as CR LF, each character the code page lacks replaced by the
    // system's default character: a line is never cut short. Output pending in the C streams goes
    // first. The thread's last error is as it was. Never throws.
    void write(DWORD standardHandle, const std::wstring& text,
               OffConsole offConsole = OffConsole::Encoded) const noexcept;
    // The same for whole lines: adds a line end when the text does not end in one.
    void writeLine(DWORD standardHandle, const std::wstring& text,
                   OffConsole offConsole = OffConsole::Encoded) const noexcept;

    // Writes the error line for `message` to standard error. Writes nothing when standard error
    // is not a console. Never throws: when the string table cannot give the title, the English
    // title is used.
    void writeErrorLine(const std::wstring& message) const noexcept;

private:
    Console() = default;
};

// Ctrl is held down at this moment (GetKeyState of VK_CONTROL is negative, or the asynchronous
// state has the key down).
bool controlKeyDown();

// Prepares the console once, at the end of the launcher's construction: sets the title, re-opens
// standard input on "CONIN$" and standard output and error on "CONOUT$" (so the launcher and the
// Java program use the console even when the caller redirected the launcher's handles), and,
// when Ctrl was down at the start of the call, appends the three control-key lines to the
// temporary property file. A title or device that cannot be set or opened is ignored; only the
// temporary property file can raise (FileException).
void prepareConsole(const std::wstring& title);
