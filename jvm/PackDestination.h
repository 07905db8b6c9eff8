#pragma once
// Where a VM pack goes: the file it is downloaded to, beside the JVM specifications, and the
// folder its runtime is unpacked into, where an installer carries its own runtime. Both live in
// the launcher's folder set below its start folder: "Windows", or else "Windows_Pure_64_Bit".
#include <string>

// The pack's file name: the text of its address after the last "/", without characters of codes
// 0 to 32 at either end.
std::wstring PackFileName(const std::wstring& address);

// startDirectory\Windows\jvmspecs\NAME when that folder exists, else
// startDirectory\Windows_Pure_64_Bit\jvmspecs\NAME when that one exists; empty when neither does.
std::wstring PackDestination(const std::wstring& startDirectory, const std::wstring& address);

// startDirectory\Windows\resource\jre\ when startDirectory\Windows exists, else
// startDirectory\Windows_Pure_64_Bit\resource\jre\ when that exists; empty when neither does.
// Ends with a backslash.
std::wstring PackTargetFolder(const std::wstring& startDirectory);
