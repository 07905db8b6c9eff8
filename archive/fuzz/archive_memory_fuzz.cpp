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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Broken(const char* what, const std::wstring& name) {
    std::fprintf(stderr, "fuzz: %s: %s\n", what, ALWideToUtf8(name).c_str());
    std::abort();
}

// A storage object over memory. Opened for reading it serves the bytes it was given; created for
// writing it keeps nothing but the count of bytes written (and the CRC the engine asks for).
class MemoryStorage : public ALStorage {
public:
    explicit MemoryStorage(const uint8_t* data = nullptr, size_t size = 0)
        : ALStorage(std::wstring(), kDefaultBufferSize, AL_FILE_OBJECT, AL_MIXED_NOCASE), data_(data), dataSize_(size) {}

    int32_t Open() override {
        if (ALStorage::Open() < 0) return mStatus.GetStatusCode();
        size_ = static_cast<int32_t>(dataSize_);
        return AL_SUCCESS;
    }
    int32_t Create(int32_t size) override {
        if (!mStatus.Failed() && ALRefusedOnExtraction(ALJudgeMemberName(mName.GetName()))) {
            Broken("a refused name was created", mName.GetName());
        }
        declared_ = static_cast<uint32_t>(GetSize());
        return ALStorage::Create(size);
    }
    int32_t LoadBuffer(int32_t position) override {
        if (mStatus.Failed()) return mStatus.GetStatusCode();
        if (!buffer_) return NotOpenError();
        readIndex_ = endOfData_ = 0;
        filePosition_ = position;
        if (position < 0 || static_cast<size_t>(position) >= dataSize_) return AL_END_OF_FILE;
        const int32_t n = static_cast<int32_t>(std::min<size_t>(bufferSize_, dataSize_ - static_cast<size_t>(position)));
        std::memcpy(buffer_.get(), data_ + position, static_cast<size_t>(n));
        ProcessRead(buffer_.get(), n);
        filePosition_ = position + n;
        endOfData_ = n;
        ServiceEvents();
        return n;
    }
    int32_t FlushBuffer() override {
        if (mStatus.Failed()) return mStatus.GetStatusCode();
        if (writeIndex_ != 0) {
            if (!buffer_) return NotOpenError();
            const bool pastLimit = TrimToWriteLimit();
            ProcessWrite(buffer_.get(), writeIndex_);
            filePosition_ += writeIndex_;
            written_ += static_cast<uint64_t>(writeIndex_);
            writeIndex_ = 0;
            if (written_ > declared_) Broken("a member grew past its declared size", mName.GetName());
            if (pastLimit) return WriteLimitError();
        }
        readIndex_ = endOfData_ = 0;
        ServiceEvents();
        return AL_SUCCESS;
    }
    int32_t Seek(int32_t position) override {
        if (FlushBuffer() < 0) return mStatus.GetStatusCode();
        if (position < 0) return mStatus.SetError(AL_SEEK_ERROR, L"Seek failure on %ls.  errno = 22", mName.c_str());
        filePosition_ = position;
        return AL_SUCCESS;
    }
    int32_t Close() override {
        FlushBuffer();
        return ALStorage::Close();
    }
    int32_t Rename(const wchar_t*, bool) override { return AL_SUCCESS; }
    int32_t UndoRename(bool) override { return AL_SUCCESS; }
    int32_t RenameToBackup(bool) override { return AL_SUCCESS; }
    int32_t Delete() override { return AL_SUCCESS; }
    std::unique_ptr<ALStorage> Clone(const std::wstring& name, int32_t type) const override {
        if (type != AL_STORAGE_DEFAULT && type != AL_FILE_OBJECT) return nullptr;
        auto copy = std::make_unique<MemoryStorage>();
        copy->mName = name;
        return copy;
    }

private:
    const uint8_t* data_;
    size_t dataSize_;
    uint32_t declared_ = 0;
    uint64_t written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryStorage installer(data, size);
    installer.mName = L"installer.exe";
    ALEngineKit kit{MemoryStorage(), ALPkDecompressor()};
    kit.Add(ALCopyDecompressor());
    ALEntryGroup group(nullptr, kit);
    ALPkArchive archive(installer);
    archive.ReadDirectory(group);
    archive.Extract(group);
    return 0;
}
