// Fuzz target: arbitrary bytes as an installer, read with ReadDirectory and extracted as the stub
// does, with the archive and every member in memory instead of on disk, so that the directory
// reader, the extraction loop and the engines run some ten thousand inputs a second. It checks
// what extraction promises about members: a name the judge refuses is never created, and no
// member receives more bytes than its directory record declares.
// Built by scripts/fuzz.sh with libFuzzer; FuzzReplay.cpp replays inputs without it.
#include "ALCopyEngine.h"
#include "ALEngineKit.h"
#include "ALEntry.h"
#include "ALMemberName.h"
#include "ALPkArchive.h"
#include "ALPkEngine.h"
#include "ALText.h"
#include "MemoryStorage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Broken(const char* what, const std::wstring& name) {
    std::fprintf(stderr, "fuzz: %s: %s\n", what, ALWideToUtf8(name).c_str());
    std::abort();
}

// The members' storage: a name the judge refuses is never created, and no member receives more
// bytes than its directory record declares.
class CheckedStorage : public MemoryStorage {
public:
    using MemoryStorage::MemoryStorage;

protected:
    std::unique_ptr<MemoryStorage> Fresh() const override { return std::make_unique<CheckedStorage>(); }
    void Created() override {
        if (ALRefusedOnExtraction(ALJudgeMemberName(mName.GetName()))) {
            Broken("a refused name was created", mName.GetName());
        }
        declared_ = static_cast<uint32_t>(GetSize());
    }
    void Written(uint64_t total) override {
        if (total > declared_) Broken("a member grew past its declared size", mName.GetName());
    }

private:
    uint32_t declared_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryStorage installer(data, size);
    installer.mName = L"installer.exe";
    ALEngineKit kit{CheckedStorage(), ALPkDecompressor()};
    kit.Add(ALCopyDecompressor());
    ALEntryGroup group(nullptr, kit);
    ALPkArchive archive(installer);
    archive.ReadDirectory(group);
    archive.Extract(group);
    return 0;
}
