/*
 * Checks the sfxbuild command line and turns it into an SfxBuildOptions value without touching any
 * file. ParseSfxBuildOptions walks the arguments once and fills the options. It stops at the first
 * bad argument and leaves one message in error. It uses the two digit helpers for --jobs, and
 * ParseTimeStamp for --time. The required options and the single SOURCE_DIR are checked only after
 * the walk, so arguments may come in any order, and a repeated option keeps its last value.
 */
#include "SfxBuildOptions.h"

#include <cwchar>

// The text printed for --help. Its exit codes 0, 1 and 2 and the limits it names (level 0 to 9,
// jobs, the time format) match the checks in ParseSfxBuildOptions below.
const char* const kSfxBuildUsage =
    "Usage: sfxbuild --stub STUB.exe --launcher PATH -o INSTALLER.exe [options] SOURCE_DIR\n"
    "\n"
    "Writes one installer: the stub program, the payload header naming the launcher, and a ZIP\n"
    "archive of every file below SOURCE_DIR (in sorted order; empty folders are not kept).\n"
    "A tree that Windows cannot hold as it is (device names such as NUL or COM1.txt, the\n"
    "characters < > : \" | ? *, names ending in a dot or a blank, paths that differ only in\n"
    "letter case) is refused before anything is written, with one line for each such path.\n"
    "\n"
    "  --stub FILE       the self-extracting stub program\n"
    "  --launcher PATH   the launcher's path inside SOURCE_DIR, e.g. Windows\\setup.exe\n"
    "  -o, --output FILE the installer to write (replaced only when the build succeeds)\n"
    "  --level N         deflate level 0 to 9 (default 6)\n"
    "  -j, --jobs N      compress on N threads (default: one per processor); the\n"
    "                    installer is the same whatever the number\n"
    "  --time YYYY-MM-DDTHH:MM:SS\n"
    "                    one time stamp for every entry instead of the files' own\n"
    "  --quiet           no progress and no summary\n"
    "  --help            this text\n"
    "\n"
    "Exit code 0 on success, 1 when the build fails, 2 for a bad command line.\n";

namespace {

// The upper bound for --jobs. The error message spells out 256, so the two must change together.
constexpr int kMaximumThreads = 256;

// The range check keeps the loop from reading past the end of s, so a short string gives false
// rather than an out-of-range read.
bool IsDigits(const std::wstring& s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; ++i) {
        if (s[i] < L'0' || s[i] > L'9') return false;
    }
    return true;
}

// Callers first check that the characters are digits. They pass at most four of them, so n stays
// far below the int limit: "2107" becomes 2, 21, 210, 2107.
int Number(const std::wstring& s, size_t from, size_t count) {
    int n = 0;
    for (size_t i = from; i < from + count; ++i) n = n * 10 + (s[i] - L'0');
    return n;
}

}  // namespace

bool ParseTimeStamp(const std::wstring& t, ALTimeStamp& stamp) {
    // The fixed layout is checked first, so every later index is inside the 19 characters.
    if (t.size() != 19 || t[4] != L'-' || t[7] != L'-' || t[10] != L'T' || t[13] != L':' || t[16] != L':') return false;
    if (!IsDigits(t, 0, 4) || !IsDigits(t, 5, 2) || !IsDigits(t, 8, 2) || !IsDigits(t, 11, 2) ||
        !IsDigits(t, 14, 2) || !IsDigits(t, 17, 2)) {
        return false;
    }
    const int year = Number(t, 0, 4), month = Number(t, 5, 2), day = Number(t, 8, 2);
    const int hour = Number(t, 11, 2), minute = Number(t, 14, 2), second = Number(t, 17, 2);
    // February is allowed 29 days here. The leap-year test below then refuses the 29th in other
    // years.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
    // Gregorian rule. 2024 is a leap year and 2100 is not (divisible by 100 but not by 400), so
    // "2025-02-29T00:00:00" passes the table and fails here.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    stamp = ALTimeStamp{static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                        static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), static_cast<uint16_t>(second)};
    return true;
}

// Returns true at once for --help. Later arguments are then not read, and the required options are
// not demanded.
bool ParseSfxBuildOptions(const std::vector<std::wstring>& args, SfxBuildOptions& options, std::wstring& error) {
    std::vector<std::wstring> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // see it again. Any next argument is taken, even one starting with a dash: "-j -2" reads
        // "-2" as the count and then refuses it.
        auto value = [&](std::wstring& target) {
            if (i + 1 >= args.size()) {
                error = a + L" needs a value";
                return false;
            }
            target = args[++i];
            return true;
        };
        if (a == L"--help" || a == L"-h") {
            options.help = true;
            return true;
        } else if (a == L"--stub") {
            if (!value(options.stub)) return false;
        } else if (a == L"--launcher") {
            if (!value(options.launcher)) return false;
        } else if (a == L"-o" || a == L"--output") {
            if (!value(options.output)) return false;
        } else if (a == L"--level") {
            std::wstring text;
            if (!value(text)) return false;
            // Exactly one digit is accepted, which gives the range 0 to 9. "10", "06" and "" are
            // refused.
            if (text.size() != 1 || text[0] < L'0' || text[0] > L'9') {
                error = L"--level takes a number from 0 to 9, not \"" + text + L"\"";
                return false;
            }
            options.level = text[0] - L'0';
        } else if (a == L"-j" || a == L"--jobs") {
            std::wstring text;
            if (!value(text)) return false;
            // At most three digits are read, so "0007" is refused even though its value fits,
            // while "007" gives 7. Anything that is not a digit string becomes 0, which the range
            // check then reports.
            const bool digits = !text.empty() && text.size() <= 3 && IsDigits(text, 0, text.size());
            const int threads = digits ? Number(text, 0, text.size()) : 0;
            if (threads < 1 || threads > kMaximumThreads) {
                error = a + L" takes a number of threads from 1 to 256, not \"" + text + L"\"";
                return false;
            }
            options.threads = static_cast<unsigned>(threads);
        } else if (a == L"--time") {
            std::wstring text;
            if (!value(text)) return false;
            ALTimeStamp stamp;
            if (!ParseTimeStamp(text, stamp)) {
                error = L"--time takes YYYY-MM-DDTHH:MM:SS between 1980 and 2107, not \"" + text + L"\"";
                return false;
            }
            options.time = stamp;
        } else if (a == L"--quiet" || a == L"-q") {
            options.quiet = true;
        } else if (a.size() > 1 && a[0] == L'-') {
            error = L"unknown option " + a;
            return false;
        } else {
            positional.push_back(a);
        }
    }
    // The count of positional arguments is checked before the required options. When both are
    // wrong, the SOURCE_DIR message wins.
    if (positional.size() != 1) {
        error = positional.empty() ? L"no SOURCE_DIR given" : L"more than one SOURCE_DIR given";
        return false;
    }
    options.source = positional[0];
    // Only the first missing option is reported, in the order stub, launcher, output. The result
    // is read from error, which nothing on the success path writes, so the caller passes it in
    // empty.
    if (options.stub.empty()) error = L"--stub is required";
    else if (options.launcher.empty()) error = L"--launcher is required";
    else if (options.output.empty()) error = L"-o is required";
    return error.empty();
}
