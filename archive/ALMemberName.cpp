/*
 * Splits a member name at either slash and runs each check over every step. The first check, in
 * order of severity, that any step fails gives the problem and the offending step. The checks are
 * small pure functions over one step, so they can run in this order without state.
 */
#include "ALMemberName.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Empty steps are kept: "a/b/" gives "a", "b" and "", and "/x" gives "" and "x"; a name without
// separators is a single step.
std::vector<std::wstring> Steps(const std::wstring& name) {
    std::vector<std::wstring> steps;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of(L"/\\", start);
        steps.push_back(name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return steps;
        start = end + 1;
    }
}

// ".." and the steps Windows reads as ".." because it drops trailing dots and blanks from path
// components (".. ", "..."): only dots and blanks, starting with two dots.
bool IsParentStep(const std::wstring& step) {
    // ".." and ".. " pass, "..x" fails because x is neither a dot nor a blank, and "." alone is
    // too short.
    if (step.size() < 2 || step[0] != L'.' || step[1] != L'.') return false;
    return step.find_first_not_of(L". ") == std::wstring::npos;
}

// Only ASCII letters are folded, so device names match in any case without depending on a locale.
wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool IsForbiddenCharacter(wchar_t c) {
    // Code points below 32 include NUL, so an embedded NUL is caught here.
    return static_cast<uint32_t>(c) < 32 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' ||
           c == L'*';
}

bool HoldsForbiddenCharacter(const std::wstring& step) {
    return std::any_of(step.begin(), step.end(), IsForbiddenCharacter);
}

// "." stands for the folder itself and changes nothing.
bool EndsInDotOrBlank(const std::wstring& step) {
    return step != L"." && !step.empty() && (step.back() == L'.' || step.back() == L' ');
}

}  // namespace

bool ALIsDeviceName(std::wstring_view step) {
    // The step is cut at its first dot and trailing blanks are dropped, so "nul .txt" becomes
    // "nul" and "COM9." becomes "COM9".
    std::wstring base(step.substr(0, step.find(L'.')));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), AsciiUpper);
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
        base == L"CONOUT$") {
        return true;
    }
    // COM and LPT must be followed by exactly one character: "COM10" has a base of length 5 and is
    // not a device.
    if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) return false;
    const wchar_t digit = base[3];
    // U+00B9, U+00B2 and U+00B3 (superscript one to three) count as digits here.
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

std::wstring ALNameJudgement::Reason() const {
    switch (problem) {
        case ALNameProblem::None: return std::wstring();
        case ALNameProblem::LeadsOutside: return L"the name leads outside the target folder";
        case ALNameProblem::DeviceName: return step + L" names a device, not a file";
        case ALNameProblem::ForbiddenCharacter:
            return step + L" holds a character Windows does not allow in names (< > : \" | ? * or a control character)";
        case ALNameProblem::TrailingDotOrBlank:
            return L"\"" + step + L"\" ends in a dot or a blank, which Windows drops from names";
    }
    return std::wstring();
}

ALNameJudgement ALJudgeMemberName(const std::wstring& name) {
    if (name.empty()) return {};
    // A leading separator or a colon in second place makes the name absolute. The first step is
    // reported: empty for "/tmp/x", and "C:" for "C:/x".
    const bool absolute = IsSeparator(name[0]) || (name.size() >= 2 && name[1] == L':');
    const std::vector<std::wstring> steps = Steps(name);
    if (absolute) return {ALNameProblem::LeadsOutside, steps.front()};
    // The worst problem wins, wherever its step stands: "a./com9.txt" names a device.
    const std::pair<ALNameProblem, bool (*)(const std::wstring&)> checks[] = {
        {ALNameProblem::LeadsOutside, IsParentStep},
        {ALNameProblem::DeviceName, [](const std::wstring& step) { return ALIsDeviceName(step); }},
        {ALNameProblem::ForbiddenCharacter, HoldsForbiddenCharacter},
        {ALNameProblem::TrailingDotOrBlank, EndsInDotOrBlank},
    };
    // Within a check, the first step that fails it is the one reported.
    for (const auto& [problem, applies] : checks) {
        for (const std::wstring& step : steps) {
            if (applies(step)) return {problem, step};
        }
    }
    return {};
}

bool ALRefusedOnExtraction(const ALNameJudgement& judgement) noexcept {
    return judgement.problem == ALNameProblem::LeadsOutside || judgement.problem == ALNameProblem::DeviceName ||
           judgement.problem == ALNameProblem::ForbiddenCharacter;
}
