/*
 * Parses specification text with a small state machine: outside a block each line may open a block
 * or set a value key, and inside one each line is collected until a line holding "/:". The other
 * functions split hint strings into registry parts or installer-relative folders, working on text
 * only, without the registry or disk.
 */
#include "JvmSpec.h"

#include "FilePath.h"
#include "PropertySet.h"

namespace {

// This is the list parse is filling; None means each line is tested for a block start or a value
// key.
enum class Block { None, JavaProperties, PlatformHints, PathHints };

bool Contains(std::wstring_view text, std::wstring_view part) {
    return text.find(part) != std::wstring_view::npos;
}

// A line of a Java property block: "name=value", optionally enclosed in double quotes; a line
// without "=" names a property that must have its own name as value.
std::pair<std::wstring, std::wstring> JavaProperty(std::wstring_view line) {
    // Quotes are stripped only when both ends hold one, and the inner text is trimmed again.
    if (line.size() >= 2 && line.front() == L'"' && line.back() == L'"')
        line = property_rules::trim(line.substr(1, line.size() - 2));
    const size_t equals = line.find(L'=');
    // A bare "foo" gives the pair foo, foo.
    if (equals == std::wstring_view::npos) return {std::wstring(line), std::wstring(line)};
    // The line is split at the first "=", so a value may itself contain "=".
    return {std::wstring(property_rules::trim(line.substr(0, equals))),
            std::wstring(property_rules::trim(line.substr(equals + 1)))};
}

// The text after the first backslash, trimmed; empty when there is none.
std::wstring_view AfterBackslash(std::wstring_view text) {
    const size_t slash = text.find(L'\\');
    if (slash == std::wstring_view::npos) return {};
    return property_rules::trim(text.substr(slash + 1));
}

}  // namespace

void JvmSpec::parse(std::string_view bytes) {
    javaProperties.clear();
    platformHints.clear();
    pathHints.clear();
    Block block = Block::None;
    forEachTextLine(bytes, [&](std::wstring_view raw) {
        // This is tested on the untrimmed line, so an indented "#" does not make a comment.
        if (raw.starts_with(L'#')) return;
        const std::wstring_view line = property_rules::trim(raw);
        if (line.empty()) return;
        if (block != Block::None) {
            // The end marker is tested before the line is stored, so a line holding "/:" never
            // joins the block.
            if (Contains(line, L"/:")) block = Block::None;
            else if (block == Block::JavaProperties) javaProperties.insert(JavaProperty(line));
            else if (block == Block::PlatformHints) platformHints.emplace_back(line);
            else pathHints.emplace_back(line);
            return;
        }
        if (Contains(line, L"JVM_PROPERTIES")) block = Block::JavaProperties;
        else if (Contains(line, L"PLATFORM_HINT:")) block = Block::PlatformHints;
        else if (Contains(line, L"PATH_HINT:")) block = Block::PathHints;
        if (block != Block::None) return;
        for (size_t i = 0; i < kJvmSpecValueKeys.size(); ++i) {
            const size_t at = line.find(kJvmSpecValueKeys[i]);
            if (at == std::wstring_view::npos) continue;
            // The value starts after the key's first occurrence: "JVM_EXE: bin\java.exe" gives
            // "bin\java.exe". The first key in array order that the line contains wins.
            values_[i] = property_rules::trim(line.substr(at + kJvmSpecValueKeys[i].size()));
            return;
        }
    });
}

const std::wstring& JvmSpec::value(std::wstring_view key) const {
    static const std::wstring kNone;
    for (size_t i = 0; i < kJvmSpecValueKeys.size(); ++i)
        if (kJvmSpecValueKeys[i] == key) return values_[i];
    return kNone;
}

std::wstring SpecPropertiesPath(std::wstring executablePath) {
    for (wchar_t& c : executablePath)
        if (c == L'/') c = L'\\';
    const FilePath path(executablePath);
    if (!path.hasExtension() || path.extension() != L"exe") return {};
    return path.parent() + L"\\jvmspecs\\jvmspecs.properties";
}

PlatformHintParts SplitPlatformHint(std::wstring_view hint) {
    // The first call drops the leading backslash and the second drops the root name, so
    // "\HKEY_CURRENT_USER\Software\Vm\Home" leaves "Software\Vm\Home", which splits into
    // "Software\Vm" and "Home".
    const std::wstring_view path = AfterBackslash(AfterBackslash(hint));
    const size_t last = path.rfind(L'\\');
    if (last == std::wstring_view::npos) return {{}, std::wstring(path)};
    return {std::wstring(property_rules::trim(path.substr(0, last))),
            std::wstring(property_rules::trim(path.substr(last + 1)))};
}

std::optional<WildcardHint> SplitWildcardHint(std::wstring_view hint) {
    const size_t star = hint.find(L'*');
    if (star == std::wstring_view::npos) return std::nullopt;
    const std::wstring_view prefix = hint.substr(0, star);
    const size_t slash = prefix.rfind(L'\\');
    WildcardHint parts;
    parts.rest = hint.substr(star + 1);
    // With no backslash before the "*", parent and parentKeyPath stay empty.
    if (slash == std::wstring_view::npos) {
        parts.partialName = prefix;
        return parts;
    }
    parts.partialName = prefix.substr(slash + 1);
    parts.parent = prefix.substr(0, slash);
    // The parent is "\ROOT\key\path": its key path follows the second backslash.
    const size_t second = parts.parent.find(L'\\', 1);
    // A parent without a second backslash leaves parentKeyPath empty.
    if (second != std::wstring::npos)
        parts.parentKeyPath = property_rules::trim(std::wstring_view(parts.parent).substr(second + 1));
    return parts;
}

int PathHintLevel(std::wstring_view hint) {
    int dots = 0;
    for (wchar_t c : hint) dots += c == L'.';
    // Each level takes two dots: "..\..\jre" has four and gives 2, "jre" gives 0, and three dots
    // give 1.
    return dots / 2;
}

std::wstring InstallerRelativeFolder(std::wstring installerPath, std::wstring_view hint,
                                     int level) {
    // This runs level + 1 times: the first cut drops the file name and each later one a folder.
    // For C:\a\b\setup.exe and hint "..\jre" (level 1), this leaves C:\a and the function returns
    // C:\a\jre.
    for (int cut = 0; cut <= level; ++cut) {
        const size_t slash = installerPath.rfind(L'\\');
        // The loop stops early once no backslash is left and keeps what remains.
        if (slash == std::wstring::npos) break;
        installerPath.resize(slash);
    }
    // A hint without a backslash is one folder name; it is appended as one.
    const size_t slash = hint.rfind(L'\\');
    if (slash == std::wstring_view::npos) return installerPath + L"\\" + std::wstring(hint);
    return installerPath + std::wstring(hint.substr(slash));
}
