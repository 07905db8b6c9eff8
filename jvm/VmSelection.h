#pragma once
// Choosing the one Java VM a launch uses: the VM named with "VRX_VM", else what the installer's
// build properties ask for (the JVM specification search, the list search, the bundled runtime,
// a VM pack), else the standard search (the VM recorded in the property file, then the list
// search over the installed VMs). Selection only finds and describes; the launcher records and
// starts the VM it is given.
#include "JavaOptions.h"
#include "JavaVm.h"
#include "PropertySet.h"
#include "SelectionReport.h"
#include "VmInventory.h"
#include "Wow64Queries.h"

#include <memory>
#include <string>

struct SelectionRequest {
    std::wstring namedVm;                 // the argument after "VRX_VM"; empty when absent
    const PropertySet& properties;        // the launcher property file
    const PropertySet* buildProperties;   // the JVM specification properties; null without them
    std::wstring propertyFileFolder;      // the full path of the property file's folder
    std::wstring startDirectory;          // the folder the launcher was started in
    bool silent = false;                  // the launcher's silent flag
};

// The selected VM, or none. Raises what the searches raise (FileException for a
// JVM specification file that cannot be read; TerminalError when the system gives no drives).
std::unique_ptr<JavaVm> SelectVm(const SelectionRequest& request, const JavaOptions& options,
                                 const SelectionReport& report);

// The standard search: the VM recorded in "vrx.nl.current.vm" (or a folder or empty file named
// with "VRX_VM" in its place), else the list search over the process-wide inventory.
std::unique_ptr<JavaVm> StandardSearch(const SelectionRequest& request, const JavaOptions& options,
                                       const SelectionReport& report);

// The list search over an inventory: the candidates of the valid VM list's tokens in order,
// filtered by the platform value's bitness, then the first ("vrx.nl.jvm.high" exactly "0") or
// the highest in the candidate order. Returns a copy of the inventory's record.
std::unique_ptr<JavaVm> ListSearch(const PropertySet& properties, const JavaOptions& options,
                                   const VmInventory& inventory, const SelectionReport& report);

// The runtime an installer carries: the first of Windows\resource\jre\bin\java.exe,
// Windows\resource\jre\jre\bin\java.exe and the same two below Windows_Pure_64_Bit that exists
// below the start directory; empty when none does.
std::wstring ResourceVmPath(const std::wstring& startDirectory);
