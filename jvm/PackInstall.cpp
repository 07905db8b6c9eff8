/*
 * Installs a downloaded VM pack. When the request asks for it, the pack's MD5 text is checked
 * against the configured value. The pack is then unpacked in two stages into the target folder
 * derived from the start directory and deleted, and a JavaVm record is made for the java.exe found
 * there. Progress goes through PackMessages::say, so a silent launcher shows none of it.
 */
#include "PackInstall.h"

#include "FileMd5.h"
#include "FilePath.h"
#include "PackDestination.h"
#include "PackMessages.h"
#include "PackUnpacker.h"
#include "win32.h"

namespace {

// A digest that could not be made matches nothing, not even an empty configured value.
bool ChecksumMatches(const std::wstring& pack, const std::wstring& expected,
                     const PackMessages& messages) {
    const std::string digest = Md5OfFile(pack);
    if (digest.empty()) return false;
    messages.say("\n");
    // The narrow digest is widened byte by byte and compared case-sensitively, so the configured
    // value must use the digest's letter case.
    return std::wstring(digest.begin(), digest.end()) == expected;
}

}  // namespace

std::wstring JavaInTarget(const std::wstring& target) {
    // The target ends with a backslash, so a target "X\\" gives "X\\bin\\java.exe"; bin is tried
    // before jre\\bin.
    if (FilePath(target + L"bin").isDirectory()) return target + L"bin\\java.exe";
    if (FilePath(target + L"jre\\bin").isDirectory()) return target + L"jre\\bin\\java.exe";
    return {};
}

std::unique_ptr<JavaVm> InstallPack(const std::wstring& pack, const VmPackRequest& request,
                                    const JavaOptions& options, const PackMessages& messages) {
    // Only the exact text "true" turns verification on; "TRUE" or "yes" skip it.
    if (request.checksumApplicable == L"true") {
        messages.say("\nVerifying the downloaded JVM with MD5 checksum specified\n");
        if (!ChecksumMatches(pack, request.checksumValue, messages)) {
            messages.say("Warning!! MD5 checksum verification for downloaded JVM failed. "
                         "Installer exiting...");
            // On this path the downloaded pack is left on disk.
            return nullptr;
        }
        messages.say("MD5 checksum verification for downloaded JVM passed");
    }

    messages.say("\nExtracting VM Pack. Please wait!!!\n");
    // The whole chain is made: a product without a "resource" folder still gets its runtime.
    const std::wstring target = PackTargetFolder(request.startDirectory);
    // An empty target is passed on, and UnpackPack then returns false after its first stage.
    if (!target.empty()) CreateFolderChain(target);
    std::unique_ptr<JavaVm> vm;
    if (UnpackPack(pack, target)) {
        messages.say("\nExtracted the JVM pack successfully!!\n");
        // When neither bin folder exists the path is empty, yet the record is still made.
        vm = RecordFromExplicitPath(JavaInTarget(target), options);
    } else {
        messages.say("\nCould not extract the downloaded VM pack. Installer exiting...");
    }
    ::DeleteFileW(pack.c_str());
    return vm;
}
