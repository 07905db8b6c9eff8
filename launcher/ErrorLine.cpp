/*
 * Builds the text of the launcher's error line and turns the exception being handled into a
 * message and an exit code. The other helpers only shape text.
 */
#include "ErrorLine.h"

#include "Exceptions.h"
#include "Strings.h"

#include <exception>

namespace {

// This is the UTF-16 high-surrogate range. A cut just after such a character would leave half a
// pair at the end of the line.
bool isHighSurrogate(wchar_t c) {
    return static_cast<unsigned>(c) >= 0xD800 && static_cast<unsigned>(c) <= 0xDBFF;
}

std::wstring widen(const char* text) {
    std::wstring out;
    // Each byte becomes the character with the same code, 0 to 255, so no code page is consulted.
    for (; *text != '\0'; ++text) out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return out;
}

}  // namespace

std::wstring errorLineText(const std::wstring& title, const std::wstring& message) {
    size_t keep = message.size();
    if (keep > kErrorMessageBound) {
        keep = kErrorMessageBound;
        // Example: with the bound at 2048, if message[2047] is a high surrogate, keep drops to
        // 2047, so the pair is dropped whole.
        if (isHighSurrogate(message[keep - 1])) --keep;
    }
    return title + L": " + message.substr(0, keep) + L"\n";
}

std::wstring formatNumber(const std::wstring& text, long number) {
    std::wstring result = text;
    const size_t at = result.find(L"%d");
    // Only the first "%d" is replaced. For example, "Code %d of %d" with 5 gives "Code 5 of %d".
    if (at != std::wstring::npos) result.replace(at, 2, std::to_wstring(number));
    return result;
}

FailureReport reportForCurrentException() {
    const std::wstring generic = L"an unknown exception has occurrred.\n";
    try {
        // Rethrows the current exception so that the typed catch clauses below can sort it. With
        // no exception being handled, the language calls std::terminate here.
        throw;
    } catch (const TerminalError& error) {
        return {error.message(), error.exitCode()};
    } catch (const std::exception& error) {
        return {generic + widen(error.what()), exit_codes::LauncherError};
    } catch (...) {
        // Not a standard exception: reported like one, so that the launcher never dies silently.
        return {generic + L"Unknown exception", exit_codes::LauncherError};
    }
}
