/*
 * Judges one valid-VM-list token against a VM's kind and version, ignoring the case of ASCII
 * letters. An exact keyword from the table decides on its own. Any other token is split on
 * underscores into a category, version patterns and a validator argument. JudgeToken applies them
 * in order: the validator first, then the JRE or JDK category, then the pattern. A token with
 * nothing refusing it is accepted.
 */
#include "VmToken.h"

#include <array>
#include <utility>

namespace {

// Counts every major version up to 1, including 0, as J1.
bool IsJ1(JavaVersion v) { return v.major() <= 1; }

struct Keyword {
    std::wstring_view name;
    bool (*matches)(VmKind kind, JavaVersion version);
};

// MatchKeyword scans this table for an exact name; J1 excludes MSJ, while J2 checks only the
// version, whatever the kind.
constexpr std::array<Keyword, 10> kKeywords{{
    {L"ALL", [](VmKind, JavaVersion) { return true; }},
    {L"J1", [](VmKind k, JavaVersion v) { return IsJ1(v) && k != VmKind::MSJ; }},
    {L"J2", [](VmKind, JavaVersion v) { return v.major() > 1; }},
    {L"JDK", [](VmKind k, JavaVersion) { return k == VmKind::JDK; }},
    {L"JRE", [](VmKind k, JavaVersion) { return k == VmKind::JRE; }},
    {L"JDK_J1", [](VmKind k, JavaVersion v) { return k == VmKind::JDK && IsJ1(v); }},
    {L"JDK_J2", [](VmKind k, JavaVersion v) { return k == VmKind::JDK && v.major() >= 2; }},
    {L"JRE_J1", [](VmKind k, JavaVersion v) { return k == VmKind::JRE && IsJ1(v); }},
    {L"JRE_J2", [](VmKind k, JavaVersion v) { return k == VmKind::JRE && v.major() >= 2; }},
    {L"MSJ", [](VmKind k, JavaVersion) { return k == VmKind::MSJ; }},
}};

bool IsCategory(std::wstring_view piece) {
    return piece == L"JRE" || piece == L"JDK" || piece == L"ALL";
}

}  // namespace

std::wstring UpperCaseToken(std::wstring_view token) {
    std::wstring upper(token);
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper;
}

// Digits and '*' may appear anywhere; '+' only as the last character; a '.' must not be first,
// last or after another dot. For example, "1.9+" passes, while ".7", "1..7" and "BAD" fail.
bool IsVersionPattern(std::wstring_view text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const bool last = i + 1 == text.size();
        if ((c >= L'0' && c <= L'9') || c == L'*') continue;
        if (c == L'+' && last) continue;
        if (c == L'.' && i != 0 && !last && text[i - 1] != L'.') continue;
        return false;
    }
    return true;
}

// The loop runs to size inclusive so the last piece is flushed; empty pieces from "__" are
// skipped. A later category or validator piece overwrites an earlier one, and patterns are joined
// with '_', so "1.7_1.8" stays whole. For example, "BAD_1.7*" gives the validator "BAD" and the
// pattern "1.7*".
VmToken SplitToken(std::wstring_view upperToken) {
    VmToken token;
    size_t start = 0;
    for (size_t i = 0; i <= upperToken.size(); ++i) {
        if (i < upperToken.size() && upperToken[i] != L'_') continue;
        if (i > start) {
            const std::wstring_view piece = upperToken.substr(start, i - start);
            if (IsCategory(piece)) {
                token.category = piece;
            } else if (IsVersionPattern(piece)) {
                if (!token.versionPattern.empty()) token.versionPattern += L'_';
                token.versionPattern += piece;
            } else {
                token.validatorArgument = piece;
            }
        }
        start = i + 1;
    }
    return token;
}

std::optional<bool> MatchKeyword(std::wstring_view upperToken, VmKind kind, JavaVersion version) {
    for (const Keyword& keyword : kKeywords)
        if (keyword.name == upperToken) return keyword.matches(kind, version);
    return std::nullopt;
}

// '+' means at least that version. '*' names a family: with micro 0, only the major must match;
// otherwise, the major and the micro must. A family with a non-zero update never matches. An exact
// pattern without an update ignores the VM's update.
bool MatchesVersionPattern(JavaVersion version, std::wstring_view pattern) {
    if (!pattern.empty() && pattern.back() == L'+') {
        return version >= JavaVersion::Parse(pattern.substr(0, pattern.size() - 1));
    }
    if (!pattern.empty() && pattern.back() == L'*') {
        const JavaVersion family = JavaVersion::Parse(pattern.substr(0, pattern.size() - 1));
        if (family.update() != 0) return false;
        if (family.micro() == 0) return family.major() == version.major();
        return family.major() == version.major() && family.micro() == version.micro();
    }
    const JavaVersion exact = JavaVersion::Parse(pattern);
    if (exact.update() == 0) return exact == version.withUpdate(0);
    return exact == version;
}

TokenVerdict JudgeToken(std::wstring_view token, VmKind kind, JavaVersion version,
                        const ValidatorRun& runValidator) {
    const std::wstring upper = UpperCaseToken(token);
    // A keyword match decides at once, so "JRE" alone never reaches the split below.
    if (const auto verdict = MatchKeyword(upper, kind, version)) return {*verdict, L"token " + upper};
    const VmToken parts = SplitToken(upper);
    if (!parts.validatorArgument.empty()) {
        // The validator runs only for a token that carries an argument, and before the category
        // and pattern checks, so a non-zero exit refuses even a VM those checks would take.
        const int code = runValidator(parts.validatorArgument);
        if (code != 0) return {false, L"validator exit code " + std::to_wstring(code)};
    }
    if (parts.category == L"JRE" || parts.category == L"JDK") {
        // Dereferencing is sound because JRE and JDK are both names in the keyword table.
        if (!*MatchKeyword(parts.category, kind, version)) return {false, L"token " + upper};
    }
    if (!parts.versionPattern.empty())
        return {MatchesVersionPattern(version, parts.versionPattern),
                L"version pattern " + parts.versionPattern};
    // An ALL category, or a validator that exited with 0 and nothing else, accepts the VM.
    return {true, L"token " + upper};
}
