#pragma once
// A storage object over memory for the fuzz targets. Opened for reading it serves the bytes it
// was given; created for writing it keeps the count of bytes written, the CRC the engine asks
// for and, when given a sink, the bytes themselves. Subclasses check what they promise in
// Created and Written.
#include "ALStorage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class MemoryStorage : public ALStorage {
public:
    explicit MemoryStorage(const uint8_t* data = nullptr, size_t size = 0, std::vector<uint8_t>* sink = nullptr)
        : ALStorage(std::wstring(), kDefaultBufferSize, AL_FILE_OBJECT, AL_MIXED_NOCASE),
          data_(data), dataSize_(size), sink_(sink) {}

    int32_t Open() override {
        if (ALStorage::Open() < 0) return mStatus.GetStatusCode();
        size_ = static_cast<int32_t>(dataSize_);
        return AL_SUCCESS;
    }
    int32_t Create(int32_t size) override {
        if (!mStatus.Failed()) Created();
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
            if (sink_) sink_->insert(sink_->end(), buffer_.get(), buffer_.get() + writeIndex_);
            filePosition_ += writeIndex_;
            written_ += static_cast<uint64_t>(writeIndex_);
            writeIndex_ = 0;
            Written(written_);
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
        std::unique_ptr<MemoryStorage> copy = Fresh();
        copy->mName = name;
        return copy;
    }

protected:
    // A new, empty storage of the same kind, for Clone.
    virtual std::unique_ptr<MemoryStorage> Fresh() const { return std::make_unique<MemoryStorage>(); }
    // Called when the storage is created for writing, and after every flush with the bytes
    // written so far.
    virtual void Created() {}
    virtual void Written(uint64_t /*total*/) {}

private:
    const uint8_t* data_;
    size_t dataSize_;
    std::vector<uint8_t>* sink_;
    uint64_t written_ = 0;
};
