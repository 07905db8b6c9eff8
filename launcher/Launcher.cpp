/*
 * Construction gathers and checks everything a launch needs, and run() turns it into a running
 * Java program. The constructor fills the property sets, paths and flags that buildOptions() and
 * run() later read. It also changes the process's current directory, so the bare propertyFilePath
 * it leaves is only correct while that directory stays current. run() builds the options first,
 * which writes the environment into the temporary property file. It then selects a VM, appends
 * that VM's path to the same file and launches it.
 */
#include "Launcher.h"

#include "Console.h"
#include "Environment.h"
#include "FileSystem.h"
#include "FilePath.h"
#include "JavaOptionsBuilder.h"
#include "JvmSpec.h"
#include "LauncherFiles.h"
#include "StringTable.h"
#include "Strings.h"
#include "TemporaryPropertyFile.h"
#include "VmSelection.h"


namespace {

// A property file the launcher cannot work with: no main class, no VM hint or no class path.
bool isValid(const PropertySet& properties) {
    // The checks run in order: a main class, then a VM hint (the current VM or the valid list),
    // then a class path after any $ENV_CLASSPATH$ is replaced.
    if (properties.readString(keys::MainClass).empty()) return false;
    if (properties.readString(keys::CurrentVm).empty() &&
        properties.readString(keys::ValidVmList).empty()) {
        return false;
    }
    const std::wstring classPathVariable = Environment::instance().value(L"CLASSPATH");
    // A class path of only "$ENV_CLASSPATH$" passes only when CLASSPATH is set and not empty.
    return !properties.readClassPath(keys::ClassPath, classPathVariable).empty();
}

// The selection report goes to standard error when VRX_DEBUG is "true" in any letter case, as
// the installer stub reads it; otherwise the report says nothing.
SelectionReport SelectionReportFor(const Environment& environment) {
    // asciiLower lets "TRUE" or "True" count. Any other value, or an absent variable, gives the
    // report that says nothing.
    if (asciiLower(environment.value(L"VRX_DEBUG")) != L"true") return SelectionReport();
    return SelectionReport(
        [](const std::wstring& line) { Console::instance().writeLine(STD_ERROR_HANDLE, line); });
}

}  // namespace

Launcher::Launcher(const CommandLine& line) : commandLine(line) {
    // With no arguments, an empty name is handed to locateExecutable.
    const std::wstring firstArgument = line.arguments.empty() ? std::wstring() : line.arguments[0];
    const auto located = locateExecutable(firstArgument, Environment::instance().pathDirectories());
    if (!located) throw TerminalError(L"unable to locate executable");
    executablePath = *located;

    const auto propertyFile = locatePropertyFile(executablePath, filesystem_query::currentDirectory());
    if (!propertyFile) throw terminalErrorFor(strings::PropertiesMissing);
    propertyFilePath = *propertyFile;
    properties.load(propertyFilePath);
    // Only the exact upper-case value SILENT sets silent.
    silent = properties.readString(keys::UiDefault) == L"SILENT";
    if (!isValid(properties)) throw terminalErrorFor(strings::PropertiesInvalid);

    specPropertyFilePath = SpecPropertiesPath(executablePath);
    const FilePath specFile(specPropertyFilePath);
    // An empty specification path, a missing file or a directory each leave specsPresent false and
    // specProperties empty.
    specsPresent = !specFile.empty() && specFile.exists() && !specFile.isDirectory();
    if (specsPresent) specProperties.load(specPropertyFilePath);

    // The directory is remembered before the change of directory below, so the options can still
    // refer to where the launcher started.
    startDirectory = filesystem_query::currentDirectory();
    const FilePath file(propertyFilePath);
    filesystem_query::setCurrentDirectory(file.parent(L"."));
    // From here on, propertyFilePath is only the file name, relative to the new current directory.
    propertyFilePath = file.name();

    prepareConsole(properties.readString(keys::ApplicationName));
}

JavaOptions Launcher::buildOptions() const {
    const TemporaryPropertyFile& temporary = TemporaryPropertyFile::instance();
    // The environment is appended before the options are built, so the temporary file already
    // holds it when its path goes into the options.
    temporary.append(Environment::instance().propertyLines());
    const JavaOptionsSources sources{
        .properties = properties,
        .commandLine = commandLine,
        .isService = isService(),
        .propertyFilePath = propertyFilePath,
        .startDirectory = startDirectory,
        .temporaryFilePath = temporary.path().text(),
        .classPathVariable = Environment::instance().value(L"CLASSPATH"),
    };
    return buildJavaOptions(
        sources, [](const std::wstring& warning) { Console::instance().writeLine(STD_ERROR_HANDLE, warning); });
}

void Launcher::run(bool wait) {
    const JavaOptions options = buildOptions();
    // propertyFileFolder is the parent of the bare file name, made full against the current
    // directory. buildProperties is passed only when the specification file was loaded.
    const SelectionRequest request{
        .namedVm = commandLine.valueAfter(L"VRX_VM"),
        .properties = properties,
        .buildProperties = specsPresent ? &specProperties : nullptr,
        .propertyFileFolder = FilePath(FilePath(propertyFilePath).parent()).fullPath(false).text(),
        .startDirectory = startDirectory,
        .silent = silent,
    };
    std::unique_ptr<JavaVm> chosen = SelectVm(request, options, SelectionReportFor(Environment::instance()));
    if (!chosen) throw terminalErrorFor(strings::NoJavaVm);
    vm = std::move(chosen);
    // The VM is recorded after selection and before launch, so the temporary file already names
    // the chosen VM when the Java program starts.
    recordChosenVm(vm->executablePath());
    adoptChild(vm->launch(options), wait);
}

void Launcher::recordChosenVm(const std::wstring& path) const {
    TemporaryPropertyFile::instance().append(L"vrx.nl.current.vm=" + escapeForPropertyFile(path) + L"\n");
}

void Launcher::adoptChild(HANDLE process, bool wait) {
    // The handle is kept even when the launcher does not wait.
    childProcess = process;
    if (!wait) return;
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    // If GetExitCodeProcess fails, exitCode_ keeps its earlier value.
    if (GetExitCodeProcess(process, &code)) exitCode_ = static_cast<int>(code);
}
