#include "VmPack.h"

#include "PackDestination.h"
#include "PackDownloader.h"
#include "PackInstall.h"

std::unique_ptr<JavaVm> ObtainVmFromPack(const VmPackRequest& request, const JavaOptions& options) {
    const std::wstring destination = PackDestination(request.startDirectory, request.address);
    const PackDownloader downloader{request.silent, request.address, destination};
    if (!downloader.download()) return nullptr;
    return InstallPack(destination, request, options);
}
