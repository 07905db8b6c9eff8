/*
 * Implements the buffered stream shared by every storage object. One buffer serves either as
 * read-ahead, filled by the kind's LoadBuffer and consumed through readIndex_ up to endOfData_, or
 * as pending output, gathered at writeIndex_ and emptied by FlushBuffer. filePosition_ ties the
 * buffer to the file, and Tell combines it with the indexes. The typed reads and writes and
 * ReadString all go through ReadBuffer and WriteBuffer, so they share the buffering and stop on
 * the status. Open or Create must come first, since they allocate the buffer and reset indexes and
 * CRC.
 */
#include "ALStorage.h"

#include "ALEngine.h"
#include "ALMonitor.h"
#include "ALPlatform.h"
#include "ALText.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>

uint32_t ALUpdateCrc(uint32_t registerValue, const uint8_t* data, size_t count) noexcept {
    // libdeflate's CRC-32 folds with the processor's carry-less multiply where there is one:
    // several times faster than zlib's tables, whose CRC took a third of an extraction's time.
    // Like zlib's crc32() it applies the complement on entry and exit; undo both around it.
    return ~libdeflate_crc32(~registerValue, data, count);
}

ALStorage::ALStorage(const std::wstring& name, int32_t bufferSize, int32_t storageType, int32_t caseMode)
    : mName(std::wstring(), caseMode), bufferSize_(bufferSize > 0 ? bufferSize : kDefaultBufferSize),
      storageType_(storageType) {
    // The name is assigned after construction, so a name that cannot be stored shows up as an
    // empty mName while the source name is not empty.
    mName = name;
    // A name that could not be stored leaves the object unusable but constructed.
    if (mName.empty() && !name.empty()) {
        // Open and Create check the status first, so each later call returns this error at once.
        mStatus.SetError(AL_CANT_ALLOCATE_BUFFER, L"Allocation of buffer failed in ALStorage constructor");
    }
}

ALStorage::~ALStorage() = default;

// The base kind stores only a 16-bit zero, which ReadStorageData consumes and discards so that the
// stream stays in step.
int32_t ALStorage::WriteStorageData() { return WriteInt16BE(0); }

int32_t ALStorage::ReadStorageData() {
    uint16_t ignored = 0;
    return ReadInt16BE(ignored);
}

int32_t ALStorage::AllocateAndReset() {
    if (!buffer_) {
        // A buffer left from an earlier open is reused; only a missing one is allocated, and
        // nothrow turns a failed allocation into a null pointer rather than an exception.
        buffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bufferSize_)]);
        if (!buffer_) return mStatus.SetError(AL_CANT_ALLOCATE_BUFFER, L"Allocation of buffer failed in Open()");
    }
    // Each open starts with the CRC off and the register at its initial value, and with every
    // index and filePosition_ back at 0.
    crcRegister_ = 0xFFFFFFFFu;
    crcOn_ = false;
    endOfData_ = writeIndex_ = readIndex_ = filePosition_ = 0;
    return AL_SUCCESS;
}

int32_t ALStorage::Open() {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    return AllocateAndReset();
}

// The base kind does not use the size argument.
int32_t ALStorage::Create(int32_t) {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    if (AllocateAndReset() < 0) return mStatus.GetStatusCode();
    size_ = 0;
    stampOnClose_ = true;
    return AL_SUCCESS;
}

int32_t ALStorage::Close() {
    // Only the buffer is freed: name, size and status stay, so the object can be opened again
    // unless its status has failed.
    FreeBuffer();
    return mStatus.GetStatusCode();
}

int32_t ALStorage::NotOpenError() {
    return mStatus.SetError(AL_LOGIC_ERROR, L"Attempt to read or write %ls while it is not open", mName.c_str());
}

bool ALStorage::TrimToWriteLimit() noexcept {
    // Example: with a limit of 10000, filePosition_ 8192 and writeIndex_ 4096, the 12288 pending
    // bytes exceed the limit, so writeIndex_ becomes 1808.
    if (writeLimit_ < 0 || static_cast<int64_t>(filePosition_) + writeIndex_ <= writeLimit_) return false;
    // The max with 0 covers a buffer that starts past the limit: none of it is written.
    writeIndex_ = static_cast<int32_t>(std::max<int64_t>(writeLimit_ - filePosition_, 0));
    return true;
}

int32_t ALStorage::WriteLimitError() {
    // AL_CRC_ERROR is used, so an overrun is reported as damaged data.
    return mStatus.SetError(AL_CRC_ERROR, L"Data of %ls runs past its declared size of %lld bytes", mName.c_str(),
                            static_cast<long long>(writeLimit_));
}

void ALStorage::ServiceEvents() {
    // Progress is reported as the logical position, so read-ahead not yet consumed does not count.
    if (monitor_ != nullptr) monitor_->Progress(Tell(), *this);
    alsys::PumpMessages();
}

void ALStorage::ProcessRead(uint8_t* data, int32_t count) {
    // With neither a hook nor the CRC the bytes pass untouched; otherwise decryption runs first,
    // so the CRC covers the decrypted bytes.
    if (!crcOn_ && decryptionHook_ == nullptr) return;
    if (decryptionHook_ != nullptr) decryptionHook_->Transform(data, count, ALCryptoEngine::kDecrypt);
    if (crcOn_) crcRegister_ = ALUpdateCrc(crcRegister_, data, static_cast<size_t>(count));
}

void ALStorage::ProcessWrite(uint8_t* data, int32_t count) {
    if (!crcOn_ && decryptionHook_ == nullptr) return;
    // Here encryption runs first, so the CRC covers the bytes as transformed.
    if (decryptionHook_ != nullptr) decryptionHook_->Transform(data, count, ALCryptoEngine::kEncrypt);
    if (crcOn_) crcRegister_ = ALUpdateCrc(crcRegister_, data, static_cast<size_t>(count));
}

int ALStorage::ReadChar() {
    // An exhausted buffer is refilled from filePosition_, the next unread offset; LoadBuffer's -1
    // at end of data, or its negative status, is returned as it is.
    if (readIndex_ >= endOfData_) {
        const int32_t loaded = LoadBuffer(filePosition_);
        if (loaded < 0) return loaded;
    }
    return buffer_[readIndex_++];
}

int ALStorage::WriteChar(int c) {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    if (!buffer_) return NotOpenError();
    buffer_[writeIndex_++] = static_cast<uint8_t>(c);
    // The buffer is flushed the moment it fills, so writeIndex_ stays below bufferSize_ between
    // calls.
    if (writeIndex_ >= bufferSize_ && FlushBuffer() < 0) return mStatus.GetStatusCode();
    // Masking gives the byte as 0-255, so writing -1 returns 255 and never a value that could be
    // taken for an error.
    return c & 0xFF;
}

int32_t ALStorage::ReadBuffer(uint8_t* destination, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        // A failed load ends the loop with the bytes copied so far; the status tells an error from
        // the end of data.
        if (readIndex_ >= endOfData_ && LoadBuffer(filePosition_) < 0) break;
        const int32_t n = std::min(count - done, endOfData_ - readIndex_);
        std::memcpy(destination + done, buffer_.get() + readIndex_, static_cast<size_t>(n));
        readIndex_ += n;
        done += n;
    }
    return done;
}

int32_t ALStorage::WriteBuffer(const uint8_t* source, int32_t count) {
    if (mStatus.Failed()) return 0;
    if (!buffer_) {
        NotOpenError();
        return 0;
    }
    int32_t done = 0;
    while (done < count) {
        const int32_t n = std::min(count - done, bufferSize_ - writeIndex_);
        std::memcpy(buffer_.get() + writeIndex_, source + done, static_cast<size_t>(n));
        writeIndex_ += n;
        done += n;
        // done counts bytes taken into the buffer, so it includes a chunk whose flush then failed.
        if (writeIndex_ >= bufferSize_ && FlushBuffer() < 0) break;
    }
    return done;
}

int32_t ALStorage::Tell() const noexcept {
    // While writing, the position is the buffer's file offset plus the bytes pending. While
    // reading, filePosition_ stands just past the read-ahead: with 4096 bytes loaded from 8192,
    // filePosition_ is 12288, and readIndex_ 100 gives 8292.
    if (writeIndex_ != 0) return filePosition_ + writeIndex_;
    return filePosition_ + readIndex_ - endOfData_;
}

int32_t ALStorage::ReadString(ALStorageName& name, int32_t length, bool utf8) {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    if (length == -1) {
        uint8_t prefix[2];
        if (ReadBuffer(prefix, 2) != 2) {
            return mStatus.SetError(AL_READ_ERROR, L"Error reading string lengthin ReadString() for object %ls",
                                    mName.c_str());
        }
        // The prefix is big-endian: bytes 0x01 0x02 give a length of 258.
        length = (prefix[0] << 8) | prefix[1];
    }
    try {
        // A negative length other than -1 gives an empty string. A short read keeps only the bytes
        // that arrived and is not an error here.
        std::string bytes(static_cast<size_t>(std::max(length, 0)), '\0');
        const int32_t got = ReadBuffer(reinterpret_cast<uint8_t*>(bytes.data()), length);
        bytes.resize(static_cast<size_t>(std::max(got, 0)));
        // A long string can throw bad_alloc while it is built or converted; the handler turns that
        // into the status.
        name = utf8 ? ALUtf8ToWide(bytes) : ALAnsiToWide(bytes);
    } catch (const std::bad_alloc&) {
        return mStatus.SetError(AL_CANT_ALLOCATE_MEMORY,
                                L"Error allocating buffer space in call to ReadString() for object %ls", mName.c_str());
    }
    return mStatus.GetStatusCode();
}

namespace {

uint32_t LittleEndian(const uint8_t* b, int n) {
    uint32_t v = 0;
    // Bytes are taken from the last one down: {0x78, 0x56, 0x34, 0x12} gives 0x12345678.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

uint32_t BigEndian(const uint8_t* b, int n) {
    uint32_t v = 0;
    // The first byte is the most significant: the same four bytes give 0x78563412.
    for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
    return v;
}

}  // namespace

int32_t ALStorage::ReadInt16LE(uint16_t& value) {
    uint8_t b[2] = {0, 0};
    // A short read leaves the zeros of b in place; only the status is returned, not the count.
    ReadBuffer(b, 2);
    value = static_cast<uint16_t>(LittleEndian(b, 2));
    return mStatus.GetStatusCode();
}

int32_t ALStorage::ReadInt32LE(uint32_t& value) {
    uint8_t b[4] = {0, 0, 0, 0};
    ReadBuffer(b, 4);
    value = LittleEndian(b, 4);
    return mStatus.GetStatusCode();
}

int32_t ALStorage::ReadInt16BE(uint16_t& value) {
    uint8_t b[2] = {0, 0};
    ReadBuffer(b, 2);
    value = static_cast<uint16_t>(BigEndian(b, 2));
    return mStatus.GetStatusCode();
}

int32_t ALStorage::ReadInt32BE(uint32_t& value) {
    uint8_t b[4] = {0, 0, 0, 0};
    ReadBuffer(b, 4);
    value = BigEndian(b, 4);
    return mStatus.GetStatusCode();
}

int32_t ALStorage::WriteInt16LE(uint32_t value) {
    // Only the low 16 bits are written: 0x12345678 stores 0x78 then 0x56.
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    WriteBuffer(b, 2);
    return mStatus.GetStatusCode();
}

int32_t ALStorage::WriteInt32LE(uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    WriteBuffer(b, 4);
    return mStatus.GetStatusCode();
}

int32_t ALStorage::WriteInt16BE(uint32_t value) {
    // The high byte goes first: 0x1234 stores 0x12 then 0x34.
    const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBuffer(b, 2);
    return mStatus.GetStatusCode();
}

int32_t ALStorage::WriteInt32BE(uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBuffer(b, 4);
    return mStatus.GetStatusCode();
}

void ALStorage::InitCrc(uint32_t value) noexcept {
    crcOn_ = true;
    crcRegister_ = value;
}

uint32_t ALStorage::GetCrc() {
    // Pending output is flushed while accumulation is still on, and only when a buffer exists.
    if (buffer_ && crcOn_) FlushBuffer();
    // Accumulation stops whether or not anything was flushed; a later buffer is counted again only
    // after another InitCrc.
    crcOn_ = false;
    return crcRegister_;
}
