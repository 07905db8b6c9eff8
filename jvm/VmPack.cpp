/*
 * Downloads the pack to a destination built from the start folder and the address, installs it
 * only when the download succeeds, and ends the message line on either path before returning the
 * VM or none.
 */
#include "VmPack.h"

#include "PackDestination.h"
#include "PackDownloader.h"
#include "PackInstall.h"
#include "PackMessages.h"

std::unique_ptr<JavaVm> ObtainVmFromPack(const VmPackRequest& request, const JavaOptions& options) {
    const PackMessages messages(request.silent);
    const PackDownloader downloader{request.address,
                                    PackDestination(request.startDirectory, request.address)};
    std::unique_ptr<JavaVm> vm;
    if (downloader.download(messages))
        vm = InstallPack(downloader.destination, request, options, messages);
    messages.endLine();
    return vm;
}
