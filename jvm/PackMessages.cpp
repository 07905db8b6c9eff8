/*
 * Writes pack-flow text to standard output through the console singleton, dropping say() text when
 * silent and remembering whether the last write left a line open.
 */
#include "PackMessages.h"

#include "Console.h"

void PackMessages::say(std::string_view text) const {
    if (!silent_) always(text);
}

void PackMessages::always(std::string_view text) const {
    // Widens byte by byte, so only ASCII converts correctly.
    always(std::wstring(text.begin(), text.end()));
}

void PackMessages::always(const std::wstring& text) const {
    if (text.empty()) return;
    Console::instance().write(STD_OUTPUT_HANDLE, text);
    lineOpen_ = text.back() != L'\n';
}

void PackMessages::endLine() const {
    if (lineOpen_) always("\n");
}
