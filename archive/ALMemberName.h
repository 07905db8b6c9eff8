#pragma once
// The one judge of member names: what a name from an archive, or a path that sfxbuild is about to
// pack, turns into once Windows reads it. Slashes and backslashes both separate the steps of a
// name. Extraction refuses the names that would leave the target folder, open a device or cannot
// be a Windows file name; sfxbuild refuses every problem listed here.
#include <string>
#include <string_view>

enum class ALNameProblem {
    None,
    // Absolute, a drive prefix, or a ".." step, also as Windows reads ".. " and "..." (it drops
    // trailing dots and blanks).
    LeadsOutside,
    // A step that Windows opens as a device whatever its folder and extension: CON, PRN, AUX,
    // NUL, COM0 to COM9, LPT0 to LPT9 (also with a superscript 1, 2 or 3), CONIN$, CONOUT$;
    // "com9.txt", "NUL.tar.gz" and "aux ." are devices too.
    DeviceName,
    // A character Windows does not allow in names: < > : " | ? * or a control character.
    ForbiddenCharacter,
    // A step ending in a dot or a blank: Windows drops them, so the name changes on the way.
    TrailingDotOrBlank,
};

struct ALNameJudgement {
    ALNameProblem problem = ALNameProblem::None;
    std::wstring step;  // the step at fault (empty for None)

    explicit operator bool() const noexcept { return problem != ALNameProblem::None; }
    // Why the name is refused, for a message that names it: "com9.txt names a device, not a file".
    std::wstring Reason() const;
};

// Whether Windows opens a step of a path as a device in any folder: it decides by the part before
// the first dot, blanks at its end dropped, so "NUL.txt", "nul .log" and "COM9." are devices.
bool ALIsDeviceName(std::wstring_view step);

// The first problem of the name: LeadsOutside before any other, then the steps in order.
ALNameJudgement ALJudgeMemberName(const std::wstring& name);

// The problems that make extraction refuse a member: leading outside the target folder, a
// device, a character no Windows file name holds. (A trailing dot or blank is dropped by Windows
// and lands inside the folder all the same.)
bool ALRefusedOnExtraction(const ALNameJudgement& judgement) noexcept;
