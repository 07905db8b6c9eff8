#include "PropertySet.h"

#include "Exceptions.h"
#include "FilePath.h"
#include "FileSystem.h"

#include <limits>

namespace {

int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// One line of the file (without its line feed), added to `entries` when it defines a key.
void parseLine(std::wstring_view line, PropertySet::Map& entries) {
    // Only a # in the very first column marks a comment. A line like "  #a=b" is trimmed and
    // defines the key "#a".
    if (line.starts_with(L'#')) return;
    const std::wstring_view trimmed = property_rules::trim(line);
    if (trimmed.empty()) return;
    const size_t equals = trimmed.find(L'=');
    // A line without = defines nothing, even if it holds a bare key.
    if (equals == std::wstring::npos) return;
    const std::wstring_view key = property_rules::trim(trimmed.substr(0, equals));
    std::wstring value(property_rules::trim(trimmed.substr(equals + 1)));
    if (value.ends_with(L'\\')) value.back() = L' ';
    // The first = splits key and value, so any later = stays in the value. A repeated key
    // overwrites the earlier value.
    entries[property_rules::decode(key)] = property_rules::decode(value);
}

// Leading decimal digits with an optional sign, saturated at the ends of [low, high].
int64_t leadingNumber(const std::wstring& text, int64_t low, int64_t high) {
    size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
    bool negative = false;
    // Only one sign is read. "--5" stops at the second sign and gives 0.
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        const int digit = text[at] - L'0';
        if (!negative) {
            // Overflow is checked before multiplying. With high 2147483647, value 214748364 and
            // digit 8, (high - 8) / 10 is 214748363, which is below value, so high is returned.
            if (value > (high - digit) / 10) return high;
            value = value * 10 + digit;
        } else {
            // Negative numbers are built downward so that the minimum itself can be reached. With
            // low -2147483648 and digit 8, (low + 8) / 10 is -214748364, so value -214748364 may
            // still take the 8 and becomes exactly -2147483648. With digit 9, the result would
            // pass low, so low is returned.
            if (value < (low + digit) / 10) return low;
            value = value * 10 - digit;
        }
    }
    // Digits stop at the first other character, so "12abc" gives 12 and "abc" gives 0.
    return value;
}

}  // namespace

namespace property_rules {

std::wstring_view trim(std::wstring_view text) {
    while (!text.empty() && text.front() <= 32) text.remove_prefix(1);
    while (!text.empty() && text.back() <= 32) text.remove_suffix(1);
    return text;
}

bool flag(const std::wstring& value) {
    const std::wstring v = asciiLower(value);
    return v == L"true" || v == L"on" || v == L"t";
}

bool pauseFlag(const std::wstring& value) {
    const std::wstring v = asciiLower(value);
    return v == L"true" || v == L"yes" || v == L"on";
}

int32_t integer(const std::wstring& value) {
    // leadingNumber already saturates at the int32 limits, so the cast does not change the value.
    // For example, "99999999999" gives 2147483647.
    return static_cast<int32_t>(leadingNumber(value, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
}

int64_t size(const std::wstring& value) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    std::wstring text = asciiLower(value);
    int64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case L'k': unit = int64_t{1} << 10; break;
            case L'm': unit = int64_t{1} << 20; break;
            case L'g': unit = int64_t{1} << 30; break;
            default: break;
        }
        // Only one suffix letter is removed. "2048m" reads as 2048 × 1048576 = 2147483648.
        if (unit != 1) text.pop_back();
    }
    const int64_t number = leadingNumber(text, kMin, kMax);
    // The multiplication is checked before it happens. "9000000000g" is above kMax / 1073741824
    // and gives kMax.
    if (number > kMax / unit) return kMax;
    if (number < kMin / unit) return kMin;
    return number * unit;
}

std::wstring decode(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const wchar_t c = text[at];
        // A backslash as the last character is kept as it is.
        if (c != L'\\' || at + 1 >= text.size()) {
            out += c;
            continue;
        }
        if (text[at + 1] != L'u') {
            out += c;
            out += text[++at];
            continue;
        }
        at += 2;
        unsigned code = 0;
        int digits = 0;
        for (; digits < 4 && at < text.size() && hexDigit(text[at]) >= 0; ++digits, ++at) {
            code = code * 16 + static_cast<unsigned>(hexDigit(text[at]));
        }
        out += static_cast<wchar_t>(code);
        --at;  // the loop steps past the last character read
    }
    return out;
}

}  // namespace property_rules

void PropertySet::load(const std::wstring& path) {
    const auto bytes = filesystem_query::readFile(path);
    // The set is unchanged on failure because parsing starts only after the whole file has been
    // read.
    if (!bytes) throw FileException(path, L"could not open file for read");
    parse(*bytes);
}

void PropertySet::parse(std::string_view bytes) {
    forEachTextLine(bytes, [this](std::wstring_view line) { parseLine(line, entries_); });
}

std::wstring PropertySet::get(const std::wstring& key, const std::wstring& fallback) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? fallback : found->second;
}

std::wstring PropertySet::readString(const PropertyKey& key) const {
    return get(key.name, key.defaultValue);
}

bool PropertySet::readFlag(const PropertyKey& key) const {
    return property_rules::flag(readString(key));
}

bool PropertySet::readPauseFlag(const PropertyKey& key) const {
    return property_rules::pauseFlag(readString(key));
}

int32_t PropertySet::readInteger(const PropertyKey& key) const {
    return property_rules::integer(readString(key));
}

int64_t PropertySet::readSize(const PropertyKey& key) const {
    return property_rules::size(readString(key));
}

std::wstring PropertySet::readClassPath(const PropertyKey& key,
                                        const std::wstring& classPathVariable) const {
    std::wstring value = readString(key);
    static constexpr std::wstring_view kMarker = L"$ENV_CLASSPATH$";
    const size_t at = value.find(kMarker);
    // Only the first marker is replaced; a second one stays literal.
    if (at != std::wstring::npos) value.replace(at, kMarker.size(), classPathVariable);
    return value;
}
