/*
 * Checks the text printed by the Verify class against expected Java property values.
 * PropertiesMismatch skips the first line, then takes one line per expected entry in map order,
 * trimming it and dropping a trailing CR. It hands each line to MatchesExpectedValue, which
 * applies the "*" and "..." rules, and it reports the first line that does not match.
 */
#include "VerifyOutput.h"

#include "PropertySet.h"

namespace {

bool EndsWith(std::wstring_view text, std::wstring_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A Java program on Windows ends its lines with CR LF; the CR is not part of the value, or no
// value could ever match an exact expectation.
std::wstring_view LineValue(std::wstring_view line) {
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    return line;
}

}  // namespace

bool MatchesExpectedValue(std::wstring_view actual, std::wstring_view expected) {
    if (expected == L"*") return true;
    // Only the text before the first "*" counts. "1.8*" accepts "1.8.0_201", and "a*b*" accepts
    // anything that starts with "a".
    if (EndsWith(expected, L"*")) return actual.starts_with(expected.substr(0, expected.find(L'*')));
    if (EndsWith(expected, L"...")) {
        while (!expected.empty() && expected.back() == L'.') expected.remove_suffix(1);
        return actual.starts_with(expected);
    }
    return actual == expected;
}

std::optional<std::wstring> PropertiesMismatch(std::wstring_view output,
                                               const std::map<std::wstring, std::wstring>& expected) {
    std::wstring_view text = property_rules::trim(output);
    const size_t firstEnd = text.find(L'\n');
    if (text.empty() || firstEnd == std::wstring_view::npos) return L"no line after the first";
    text = property_rules::trim(text.substr(firstEnd + 1));
    for (const auto& [name, value] : expected) {
        const size_t end = text.find(L'\n');
        // When no line feed is left, end is npos and substr takes the rest of the text as the last
        // line.
        const std::wstring_view actual = LineValue(text.substr(0, end));
        if (!MatchesExpectedValue(actual, value))
            return L"property " + name + L" is \"" + std::wstring(actual) + L"\", expected \"" +
                   value + L"\"";
        if (end != std::wstring_view::npos) text = property_rules::trim(text.substr(end + 1));
    }
    return std::nullopt;
}
