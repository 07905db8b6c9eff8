#include "Console.h"

#include "ScopedHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs `write` with standard output on a fresh file and returns the bytes that reached it.
template <class Write>
std::string WrittenToFile(Write write) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"con", 0, path);
    std::string bytes;
    {
        corvane::KernelHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        const HANDLE previous = GetStdHandle(STD_OUTPUT_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, file.get());
        write();
        SetStdHandle(STD_OUTPUT_HANDLE, previous);
        SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
        char buffer[512];
        DWORD got = 0;
        while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    }
    DeleteFileW(path);
    return bytes;
}

std::string InConsoleCodePage(const std::wstring& text) {
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) codePage = GetOEMCP();
    const int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}  // namespace

TEST(Console, LinesOffTheConsoleAreWholeInTheConsoleCodePage) {
    const Console& console = Console::instance();
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;  // before the code-page conversion
    } cases[] = {
        {L"company: Soci\u00e9t\u00e9 Java \u65e5\u672c", L"company: Soci\u00e9t\u00e9 Java \u65e5\u672c\r\n"},
        {L"invalid verbosity selection 'x\u65e5', disabling verbosity.\n",
         L"invalid verbosity selection 'x\u65e5', disabling verbosity.\r\n"},
        {L"\nThe file specified is not a valid VM pack", L"\r\nThe file specified is not a valid VM pack\r\n"},
        {L"", L"\r\n"},
    };
    for (const Case& c : cases) {
        const std::string bytes = WrittenToFile([&] { console.writeLine(STD_OUTPUT_HANDLE, c.text); });
        EXPECT_EQ(bytes, InConsoleCodePage(c.expected));
    }
    // In the US code page: the accented letters as it holds them, one "?" for each character it
    // lacks, and the line end; nothing cut.
    if (GetConsoleOutputCP() == 437 || (GetConsoleOutputCP() == 0 && GetOEMCP() == 437)) {
        EXPECT_EQ(WrittenToFile([&] { console.writeLine(STD_OUTPUT_HANDLE, cases[0].text); }),
                  "company: Soci\x82t\x82 Java ??\r\n");
    }
    EXPECT_EQ(WrittenToFile([&] { console.writeLine(STD_OUTPUT_HANDLE, L"x", Console::OffConsole::Dropped); }), "");
    // Progress marks are not lines: write adds no line end. The caller's last error survives.
    DWORD lastError = 0;
    EXPECT_EQ(WrittenToFile([&] {
                  SetLastError(12029);
                  console.write(STD_OUTPUT_HANDLE, L"==");
                  lastError = GetLastError();
              }),
              "==");
    EXPECT_EQ(lastError, 12029u);
}
