/*
 * Texts are loaded by id from the executable's own string resources through one shared table that
 * caches each text it finds; errorTitle falls back to a fixed title, and terminalErrorFor pairs a
 * text with its exit code.
 */
#include "StringTable.h"

#include "Strings.h"
#include "win32.h"

StringTable& StringTable::instance() {
    static StringTable table;
    return table;
}

std::wstring StringTable::text(int id) {
    if (const auto found = cache_.find(id); found != cache_.end()) return found->second;
    wchar_t buffer[256];
    // Copies at most 255 characters plus the terminator and returns the count, 0 when none.
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), buffer, 256);
    // Failures are not cached, so each later call for the same id tries the load again.
    if (length <= 0) throw StringTableException();
    return cache_[id] = std::wstring(buffer, static_cast<size_t>(length));
}

std::wstring StringTable::format(int id, long number) { return formatNumber(text(id), number); }

std::wstring errorTitle() {
    try {
        return StringTable::instance().text(strings::ErrorTitle);
    } catch (const StringTableException&) {
        return L"Veltrun Error";
    }
}

TerminalError terminalErrorFor(int id) {
    return TerminalError(StringTable::instance().text(id), exit_codes::forString(id));
}
