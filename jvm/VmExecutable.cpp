/*
 * Describes one Java executable on disk: its kind, vendor, home folder and version, taken from its
 * file name, neighbouring files, version resource and the registry. vendor and fileVersion store
 * their answers in members on first use, which is why they are not const. version tries, in this
 * order, the fixed Microsoft answer, the file's version resource, the registry for a copy in a
 * system folder, and marker files beside the executable.
 */
#include "VmExecutable.h"

#include "Console.h"
#include "RegistryKey.h"


namespace {

bool Exists(const std::wstring& path) { return FilePath(path).exists(); }

std::wstring LastComponent(const std::wstring& folder) { return FilePath(folder).name(true); }

}  // namespace

// Only the final component of the folder is compared, so a folder below system32 does not match.
bool IsSystemFolder(const std::wstring& folder) {
    const std::wstring last = LastComponent(folder);
    return last == L"system32" || last == L"syswow64";
}

VmKind VmExecutable::kind() const {
    const std::wstring name = path_.name(true);
    if (name == L"jview.exe" || name == L"wjview.exe") return VmKind::MSJ;
    if (name == L"jre.exe" || name == L"jrew.exe") return VmKind::JRE;
    // Any name other than the jre names is a JDK when javac.exe sits beside it and a JRE
    // otherwise.
    return Exists(folder() + L"\\javac.exe") ? VmKind::JDK : VmKind::JRE;
}

const std::wstring& VmExecutable::vendor() {
    if (!vendor_.empty()) return vendor_;
    const std::wstring name = path_.name(true);
    if (name == L"jview.exe" || name == L"wjview.exe") return vendor_ = L"Microsoft";
    const std::optional<std::wstring> company = CompanyNameOf(path_.text());
    if (company) {
        // The company is printed on standard output the first time the vendor is worked out; the
        // tests look for these lines.
        Console::instance().writeLine(STD_OUTPUT_HANDLE, L"company: " + *company);
    }
    // A company containing "ibm" in any letter case gives IBM. Everything else, including a file
    // with no company, gives Sun.
    const bool ibm = company && asciiLower(*company).find(L"ibm") != std::wstring::npos;
    return vendor_ = ibm ? L"IBM" : L"Sun";
}

// "bin" is looked for in lower case: Windows folder names carry no case, and installations
// named C:\JDK\BIN exist.
std::wstring VmExecutable::home() const {
    const std::wstring executableFolder = folder();
    // "bin" may appear anywhere in the last component. C:\jdk8\bin gives C:\jdk8, and a folder
    // without it is its own home.
    if (LastComponent(executableFolder).find(L"bin") != std::wstring::npos)
        return FilePath(executableFolder).parent();
    return executableFolder;
}

const std::optional<FileVersionNumbers>& VmExecutable::fileVersion() {
    // The separate flag also keeps a missing resource (nullopt), so an absent resource is not read
    // again on every call.
    if (!fileVersionRead_) {
        fileVersion_ = FileVersionOf(path_.text());
        fileVersionRead_ = true;
    }
    return fileVersion_;
}

JavaVersion VmExecutable::version() {
    if (kind() == VmKind::MSJ) return JavaVersion(1, 4, 0);
    if (const auto& numbers = fileVersion()) return JavaVersion::FromFileVersion(*numbers);
    if (IsSystemFolder(home())) return versionFromRegistry();
    return versionFromMarkerFiles();
}

JavaVersion VmExecutable::versionFromRegistry() const {
    const std::wstring runtimes = L"SOFTWARE\\JavaSoft\\Java Runtime Environment";
    const RegistryKey runtimeKey(HKEY_LOCAL_MACHINE, runtimes, KEY_READ);
    const std::wstring current = runtimeKey.stringValue(L"CurrentVersion");
    const RegistryKey versionKey(HKEY_LOCAL_MACHINE, runtimes + L"\\" + current, KEY_READ);
    const std::wstring micro = versionKey.stringValue(L"MicroVersion");
    // CurrentVersion "1.8" with MicroVersion "0" gives the text "1.8.0_0", which the tests show as
    // version 8.0_0.
    return JavaVersion::Parse(current + L"." + micro + L"_0");
}

JavaVersion VmExecutable::versionFromMarkerFiles() const {
    const std::wstring f = folder();
    const std::wstring jreBin = f + L"\\..\\jre\\bin";
    int major = 0;
    // Markers are tried from the newest down, so a folder holding both pack200.exe and a client
    // folder counts as major 5.
    if (Exists(f + L"\\pack200.exe")) major = 5;
    else if (Exists(f + L"\\client") || Exists(jreBin + L"\\client") || Exists(f + L"\\server") ||
             Exists(jreBin + L"\\server"))
        major = 4;
    else if (Exists(f + L"\\hotspot") || Exists(jreBin + L"\\hotspot")) major = 3;
    else if (Exists(f + L"\\classic")) major = 2;

    if (major != 0) {
        // A JRE keeps the plugin in its own folder; a JDK keeps it in the jre\bin beside it.
        const std::wstring plugin = (kind() == VmKind::JRE ? f : jreBin) + L"\\NPJava32.dll";
        if (!Exists(plugin)) return JavaVersion(major, 0, 0);
        const std::optional<FileVersionNumbers> numbers = FileVersionOf(plugin);
        if (!numbers) return JavaVersion(major, 0, 0);
        const auto [first, second, third, fourth] = *numbers;
        // The second plugin number becomes the major. From 4 up, the fourth is divided by 10:
        // plugin numbers 1, 6, 0, 200 give version (6, 0, 20), while 1, 3, 1, 8 give (3, 1, 8).
        const std::uint16_t update = second >= 4 ? fourth / 10 : fourth;
        return JavaVersion(second, third, update);
    }
    const std::wstring name = path_.name(true);
    // Without markers, only a jre executable, by its own name or one beside it, gives 1.0.0;
    // anything else gets the default version, shown as 0.0_0.
    if (name == L"jre.exe" || name == L"jrew.exe" || Exists(f + L"\\jre.exe") ||
        Exists(f + L"\\jrew.exe"))
        return JavaVersion(1, 0, 0);
    return JavaVersion();
}

