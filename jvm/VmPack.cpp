#include "VmPack.h"

// The VM pack flow is not built yet: every request obtains nothing, so the selection goes on to
// its "no VM" report.
std::unique_ptr<JavaVm> ObtainVmFromPack(const VmPackRequest&, const JavaOptions&) {
    return nullptr;
}
