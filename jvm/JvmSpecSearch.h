#pragma once
// The search that an installer's JVM specifications describe: for each specification, the VM
// folders its registry values (platform hints) and folder patterns (path hints) name, each
// candidate checked by the Java property check; the VMs accepted go into a 32-bit and a 64-bit
// list, and the platform value chooses between them.
#include "JavaOptions.h"
#include "JavaVm.h"
#include "JvmSpec.h"
#include "PropertySet.h"
#include "SelectionReport.h"
#include "Wow64Queries.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JvmSpecSearch {
public:
    JvmSpecSearch(const PropertySet& buildProperties, std::int32_t platform,
                  const JavaOptions& options, const Wow64Queries& wow64,
                  const SelectionReport& report);

    // Reads specifications 0 to count - 1 ("build.jvmspec." n names the file inside "jvmspecs",
    // relative to the current directory), runs the platform hint search and then the path hint
    // search of each, and returns the first VM of the list the platform value chooses; none when
    // that list is empty. Raises FileException "could not open file for read" when a
    // specification file cannot be read, and TerminalError when the system gives no drives.
    std::unique_ptr<JavaVm> run(int count);

    // The hints with each wildcard hint replaced by one hint per subkey whose name begins with
    // its partial name, in the registry's enumeration order; a wildcard hint whose key cannot be
    // opened or has no such subkey stays as it is (and will find nothing).
    static std::vector<std::wstring> ExpandWildcards(const std::vector<std::wstring>& hints);

private:
    void searchPlatformHints(const JvmSpec& spec, const std::wstring& specFolder,
                             const std::wstring& label);
    void searchPathHints(const JvmSpec& spec, const std::wstring& specFolder,
                         const std::wstring& label);
    void consider(const std::wstring& candidate, const JvmSpec& spec,
                  const std::wstring& specFolder, const std::wstring& origin);

    const PropertySet& buildProperties_;
    std::int32_t platform_;
    const JavaOptions& options_;
    const Wow64Queries& wow64_;
    const SelectionReport& report_;
    JvmSpec spec_;  // one record for every file, so values a file leaves out carry over
    std::vector<std::unique_ptr<JavaVm>> list32_;
    std::vector<std::unique_ptr<JavaVm>> list64_;
};

// Kind, version and bitness of an executable, for the report, read without printing anything:
// "(JRE 1.8.0_201, 64-bit)".
std::wstring DescribeExecutable(const std::wstring& path, const Wow64Queries& wow64);
