#pragma once
// Wide text in a Windows code page, for the files and handles that take bytes.
#include "win32.h"

#include <string>
#include <string_view>

namespace corvane {

// `text` in `codePage`; each character the page lacks becomes `defaultChar` (the code page's own
// default character when null). Empty when the conversion fails.
inline std::string ToCodePage(UINT codePage, std::wstring_view text, const char* defaultChar = nullptr) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int n = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, defaultChar, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), n, defaultChar, nullptr);
    return out;
}

}  // namespace corvane
