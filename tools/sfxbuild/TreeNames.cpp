/*
 * Finds the paths of a tree that Windows could not create as they are, one message per path. A
 * first pass records every folder prefix by its upper-case form. A second pass checks each path in
 * input order: first its own name, then a clash with an earlier file that differs only in letter
 * case, then a clash with any folder. Upper-case forms come from UpperCaseForNames, which maps
 * letters the same way on Windows and elsewhere.
 */
#include "TreeNames.h"

#include "ALMemberName.h"

#include <map>

#ifdef _WIN32
#include "win32.h"
#else
#include <clocale>
#include <cwctype>
#include <locale.h>
#endif

namespace {

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

}  // namespace

std::wstring UpperCaseForNames(const std::wstring& text) {
    std::wstring upper = text;
#ifdef _WIN32
    // Empty text is returned unchanged without calling the mapping. The result is written over the
    // copy held in upper.
    if (!text.empty()) {
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()),
                      upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    }
#else
    // C.UTF-8 carries the Unicode case tables; the "C" locale knows only ASCII letters.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    for (wchar_t& c : upper) {
        if (unicode != static_cast<locale_t>(nullptr)) {
            c = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), unicode));
        } else if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
#endif
    return upper;
}

std::vector<std::wstring> WindowsNameProblems(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> problems;
    // The first path seen for every file and every folder, by its upper-case form.
    std::map<std::wstring, std::wstring> files;
    std::map<std::wstring, std::wstring> folders;
    for (const std::wstring& path : paths) {
        // Each slash ends one folder prefix: "docs/Readme/a.txt" gives "docs" and "docs/Readme".
        for (size_t slash = path.find(L'/'); slash != std::wstring::npos; slash = path.find(L'/', slash + 1)) {
            const std::wstring folder = path.substr(0, slash);
            // emplace keeps the first spelling seen for an upper-case form, which is the one named
            // in messages.
            folders.emplace(UpperCaseForNames(folder), folder);
        }
    }
    for (const std::wstring& path : paths) {
        const ALNameJudgement judgement = ALJudgeMemberName(path);
        // A name judgement counts as a problem when it converts to true. Such a path is not also
        // checked for letter case clashes or entered in files.
        if (judgement) {
            problems.push_back(Quoted(path) + L": " + judgement.Reason());
            continue;
        }
        const std::wstring upper = UpperCaseForNames(path);
        const auto [seen, added] = files.emplace(upper, path);
        // The later spelling is reported against the first: "data.TXT" against "Data.txt", both
        // "DATA.TXT".
        if (!added) {
            problems.push_back(Quoted(path) + L": differs from " + Quoted(seen->second) +
                               L" only in letter case; Windows would keep one of them");
            continue;
        }
        // Folders were all gathered before this loop, so a file clashes with a folder whether the
        // folder's path comes before or after it. "Lib" matches the folder "lib" taken from
        // "lib/x.jar".
        const auto folder = folders.find(upper);
        if (folder != folders.end()) {
            problems.push_back(Quoted(path) + L": a file, and " + Quoted(folder->second) +
                               L" a folder of the same name in another letter case; Windows cannot hold both");
        }
    }
    return problems;
}
