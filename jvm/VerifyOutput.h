#pragma once
// Reading what the Verify class prints: a first line, then one line per requested Java system
// property with its value, in the order the properties were named. Text only; starting the
// process is the property check's (JvmValidation.h).
#include <map>
#include <optional>
#include <string>
#include <string_view>

// "*" accepts anything; a value ending in "*" accepts what begins with the text before its
// first "*"; a value ending in "..." accepts what begins with the value without its final
// dots; any other value must be equal, letter case included.
bool MatchesExpectedValue(std::wstring_view actual, std::wstring_view expected);

// Nothing when the output holds a first line and then, for each expected property in map order,
// a line whose value matches; otherwise why not: "no line after the first" (output without a
// line feed fails, even when nothing is expected) or the first property that does not match,
// with what was reported and what was expected.
std::optional<std::wstring> PropertiesMismatch(std::wstring_view output,
                                               const std::map<std::wstring, std::wstring>& expected);

inline bool ReportedPropertiesMatch(std::wstring_view output,
                                    const std::map<std::wstring, std::wstring>& expected) {
    return !PropertiesMismatch(output, expected);
}

