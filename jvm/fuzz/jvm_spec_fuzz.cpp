// libFuzzer target over the JVM specification file parser and the hint texts it yields: the input
// is one specification file's bytes, parsed twice into one record (as the search does for two
// files), and every hint is taken apart as the search would.
#include "JvmSpec.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool Trimmed(const std::wstring& text) {
    return text.empty() || (text.front() > L' ' && text.back() > L' ');
}

void CheckHints(const JvmSpec& spec) {
    for (const std::wstring& hint : spec.platformHints) {
        if (hint.empty() || !Trimmed(hint)) std::abort();
        const PlatformHintParts parts = SplitPlatformHint(hint);
        if (!Trimmed(parts.keyPath) || !Trimmed(parts.valueName)) std::abort();
        if (const auto wildcard = SplitWildcardHint(hint)) {
            if (wildcard->withSubkey(wildcard->partialName + L"x").find(L'x') == std::wstring::npos)
                std::abort();
        }
    }
    for (const std::wstring& hint : spec.pathHints) {
        if (hint.empty() || !Trimmed(hint)) std::abort();
        const int level = PathHintLevel(hint);
        if (level < 0) std::abort();
        const std::wstring folder = InstallerRelativeFolder(L"C:\\a\\b\\c\\setup.exe\n", hint, level);
        if (folder.empty()) std::abort();
    }
    for (const auto& [name, value] : spec.javaProperties) {
        if (!Trimmed(name) || !Trimmed(value)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    JvmSpec spec;
    spec.parse(bytes);
    CheckHints(spec);
    const std::wstring exe = spec.jvmExe();
    if (!Trimmed(exe)) std::abort();
    // A second file with no value lines keeps the first file's values.
    spec.parse(std::string_view("PATH_HINT:\njre\n"));
    if (spec.jvmExe() != exe || spec.pathHints.size() != 1) std::abort();
    CheckHints(spec);
    return 0;
}
