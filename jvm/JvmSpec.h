#pragma once
// A JVM specification file, as an installer carries it in its "jvmspecs" folder: where the Java
// executable sits inside a VM folder ("JVM_EXE:"), where such folders may be found (registry
// values and folder patterns), and the Java system properties an acceptable VM must report.
// Everything here works on text; finding the VMs is JvmSpecSearch's.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The value keys of a specification, in the order a line is tested against them.
inline constexpr std::array<std::wstring_view, 20> kJvmSpecValueKeys{
    L"DESC:",           L"JVM_EXE:",          L"CLASSPATH:",     L"CLASSPATH_SEPARATOR:",
    L"SYSTEM:",         L"SYSTEM_SEPARATOR:", L"VERBOSE:",       L"VERBOSE_CLASS:",
    L"VERBOSE_JNI:",    L"VERSION:",          L"BOOT_CLASSPATH:", L"NO_CLASS_GC:",
    L"INIT_JAVA_HEAP:", L"MAX_JAVA_HEAP:",    L"REDUCE_OS_SIGNALS:", L"CHECK_JNI:",
    L"RUNHPROF_HELP:",  L"RUNHPROF_OPTION:",  L"DEBUG:",         L"FUTURE:"};

class JvmSpec {
public:
    // Reads one specification file's bytes (one byte per character; CR LF arrives as LF; a
    // Ctrl-Z ends the text). The Java properties and both hint lists are emptied first; a value
    // key the file has no line for keeps what an earlier file gave it.
    //
    // Lines: "#" as the very first character makes a comment; every other line is trimmed of
    // codes 0 to 32 and skipped when empty. Outside a block, a line containing "JVM_PROPERTIES",
    // "PLATFORM_HINT:" or "PATH_HINT:" starts that block (the rest of the line is ignored), and
    // a line containing a value key sets that value to the trimmed text after the key. Inside a
    // block, a line containing "/:" ends it and any other line belongs to it. A block that is
    // never ended runs to the end of the file.
    void parse(std::string_view bytes);

    // The text of a value key ("JVM_EXE:" and so on); empty until a file sets it.
    const std::wstring& value(std::wstring_view key) const;
    // The path of the Java executable relative to a VM folder, for example bin\java.exe.
    const std::wstring& jvmExe() const { return value(L"JVM_EXE:"); }

    // Java system property name -> the value it must have; for a name given twice the first
    // line wins.
    std::map<std::wstring, std::wstring> javaProperties;
    // Registry values that hold a VM folder: "\" root "\" key path "\" value name.
    std::vector<std::wstring> platformHints;
    // Folder patterns that may hold a VM: without dots, a folder tried on every fixed drive;
    // with "..", a folder relative to the installer file.
    std::vector<std::wstring> pathHints;

private:
    std::array<std::wstring, kJvmSpecValueKeys.size()> values_;
};

// Where the build properties of a launcher live: the folder of its executable, "\jvmspecs\" and
// "jvmspecs.properties". "/" is read as "\". Empty when the executable's name has no extension
// or an extension other than "exe" in any letter case, so a launcher renamed without ".exe" has
// no JVM specifications.
std::wstring SpecPropertiesPath(std::wstring executablePath);

// The parts of a platform hint "\ROOT\key\path\Value": after the root name, the key path and,
// after its last backslash, the value name (each trimmed of codes 0 to 32). A hint whose text
// after the root has no backslash is a value of the root key itself.
struct PlatformHintParts {
    std::wstring keyPath;
    std::wstring valueName;
};
PlatformHintParts SplitPlatformHint(std::wstring_view hint);

// A hint with a "*": the key whose subkeys it stands for, and how a subkey name makes it whole.
// For "\HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft\JRE\1.8*\JavaHome": parent
// "\HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft\JRE", parentKeyPath "SOFTWARE\JavaSoft\JRE", partial
// name "1.8" and the rest "\JavaHome".
struct WildcardHint {
    std::wstring parent;         // the text before the backslash that precedes the partial name
    std::wstring parentKeyPath;  // the parent without its root name, trimmed
    std::wstring partialName;    // what a subkey name must begin with
    std::wstring rest;           // what follows the "*"

    // The hint with the partial name and its "*" replaced by a subkey name.
    std::wstring withSubkey(const std::wstring& subkey) const {
        return parent + L"\\" + subkey + rest;
    }
};
// The wildcard parts of a hint that holds a "*" (the first "*" counts); nothing without one.
std::optional<WildcardHint> SplitWildcardHint(std::wstring_view hint);

// The number of "." characters of a path hint, halved (rounded down): 0 for a folder tried on
// every fixed drive, k >= 1 for a folder k levels above the installer's folder.
int PathHintLevel(std::wstring_view hint);

// The VM folder that an installer-relative path hint names: the installer's path without its last
// k + 1 components, then the hint's text from its last backslash on. A hint without a backslash
// is appended after a backslash of its own.
std::wstring InstallerRelativeFolder(std::wstring installerPath, std::wstring_view hint, int level);
