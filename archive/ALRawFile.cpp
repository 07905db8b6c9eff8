/*
 * Keeps one buffer, batch_, that holds read-ahead while writing_ is false and pending output while
 * it is true. batchStart_ ties the buffer to a file offset and osPosition_ records where the
 * descriptor really points, so a change of direction or a seek calls the system only when the two
 * disagree. Read and Write pass requests of at least one batch straight to the descriptor. A
 * switch from reading to writing goes through DropReadAhead; a switch back, and any Seek that
 * leaves the read-ahead, goes through Flush first.
 */
#include "ALRawFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

void ALRawFile::Allocate(int64_t sizeHint) {
    int64_t want = kMaximumBatch;
    // The hint is rounded up to whole 4096-byte pages and clamped: 10000 bytes gives 12288, 0
    // gives 4096, and anything over 256 KiB gives 256 KiB.
    if (sizeHint >= 0) want = std::clamp<int64_t>((sizeHint + 4095) / 4096 * 4096, 4096, kMaximumBatch);
    batch_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(want)]);
    capacity_ = batch_ ? want : 0;  // without a batch every call goes straight to the system
    // A freshly opened descriptor stands at offset 0, so every offset starts there, in reading
    // mode.
    batchStart_ = batchLength_ = batchCursor_ = osPosition_ = 0;
    writing_ = false;
}

bool ALRawFile::OpenForReading(const std::wstring& name) {
    Close();
    fd_ = alsys::OpenForReading(name);
    if (fd_ < 0) return false;
    alsys::FileInfo info;
    // The file's own size is the hint, so a 1000-byte file gets a 4096-byte batch; when fstat
    // fails the full 256 KiB is used.
    Allocate(alsys::Stat(fd_, info) ? info.size : -1);
    return true;
}

bool ALRawFile::OpenForWriting(const std::wstring& name, bool exclusive, int64_t sizeHint) {
    Close();
    fd_ = alsys::OpenForWriting(name, exclusive);
    if (fd_ < 0) return false;
    Allocate(sizeHint);
    return true;
}

bool ALRawFile::DropReadAhead() {
    if (writing_ || batchLength_ == 0) return true;
    const int64_t logical = batchStart_ + batchCursor_;
    batchStart_ = logical;
    batchLength_ = batchCursor_ = 0;
    // The descriptor stands at the end of the read-ahead, not at the reader's place. For example,
    // after 16384 bytes are loaded and 100 are consumed, it is moved back to 100; otherwise writes
    // would land after the unread bytes.
    if (osPosition_ != logical) {
        if (alsys::SeekTo(fd_, logical) < 0) return false;
        osPosition_ = logical;
    }
    return true;
}

int64_t ALRawFile::Read(uint8_t* destination, int64_t count) {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    // Pending output is written before reading, so the read sees it.
    if (writing_ && !Flush()) return -1;
    writing_ = false;
    int64_t done = 0;
    while (done < count) {
        if (batchCursor_ < batchLength_) {
            const int64_t n = std::min(count - done, batchLength_ - batchCursor_);
            std::memcpy(destination + done, batch_.get() + batchCursor_, static_cast<size_t>(n));
            batchCursor_ += n;
            done += n;
            continue;
        }
        // The exhausted batch is retired by advancing batchStart_ past it, so batchStart_ stays
        // the file offset of batch_[0].
        batchStart_ += batchLength_;
        batchLength_ = batchCursor_ = 0;
        // A request at least a batch long, or any request when no batch was allocated, is read
        // directly into the caller's memory. A short count from that read ends the call.
        if (count - done >= capacity_) {
            const int64_t n = alsys::Read(fd_, destination + done, count - done);
            if (n < 0) return done > 0 ? done : -1;
            osPosition_ += n;
            batchStart_ = osPosition_;
            done += n;
            break;
        }
        const int64_t n = alsys::Read(fd_, batch_.get(), capacity_);
        if (n < 0) return done > 0 ? done : -1;
        osPosition_ += n;
        batchLength_ = n;
        if (n == 0) break;
    }
    return done;
}

int64_t ALRawFile::Write(const uint8_t* source, int64_t count) {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    if (!writing_) {
        if (!DropReadAhead()) return -1;
        writing_ = true;
        batchStart_ = osPosition_;
        batchLength_ = batchCursor_ = 0;
    }
    // When the new bytes would overflow the batch, the pending ones go out first; a failed flush
    // returns what that write achieved.
    if (batchLength_ + count > capacity_ && !Flush()) return lastWriteResult_;
    // Data at least a batch long bypasses it: with a capacity of 4096, 8192 bytes go out in one
    // system call.
    if (count >= capacity_) {
        const int64_t n = alsys::Write(fd_, source, count);
        lastWriteResult_ = n;
        if (n > 0) osPosition_ += n;
        batchStart_ = osPosition_;
        if (n != count) return n;
        return count;
    }
    std::memcpy(batch_.get() + batchLength_, source, static_cast<size_t>(count));
    batchLength_ += count;
    return count;
}

bool ALRawFile::Flush() {
    if (fd_ < 0 || !writing_ || batchLength_ == 0) return true;
    const int64_t n = alsys::Write(fd_, batch_.get(), batchLength_);
    lastWriteResult_ = n;
    if (n > 0) osPosition_ += n;
    const bool complete = n == batchLength_;
    // A short write that the system reported without an error gets ENOSPC when errno is 0. The
    // batch is emptied either way, and lastWriteResult_ keeps what reached the file.
    if (!complete && n >= 0) errno = errno ? errno : ENOSPC;
    batchStart_ = osPosition_;
    batchLength_ = 0;
    return complete;
}

bool ALRawFile::Seek(int64_t position) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // A target inside the read-ahead only moves the cursor: with batchStart_ 8192 and batchLength_
    // 4096, Seek(10000) sets batchCursor_ to 1808 without a system call.
    if (!writing_ && position >= batchStart_ && position <= batchStart_ + batchLength_) {
        batchCursor_ = position - batchStart_;
        return true;
    }
    if (writing_ && !Flush()) return false;
    writing_ = false;
    batchLength_ = batchCursor_ = 0;
    // The negative check comes after the flush, so pending output is still written and the
    // read-ahead dropped before EINVAL is returned.
    if (position < 0) {
        errno = EINVAL;
        return false;
    }
    if (alsys::SeekTo(fd_, position) < 0) return false;
    osPosition_ = batchStart_ = position;
    return true;
}

bool ALRawFile::Stat(alsys::FileInfo& info) {
    if (!Flush()) return false;
    return alsys::Stat(fd_, info);
}

bool ALRawFile::SetTimeAndAttributes(int64_t seconds, uint16_t attributes) {
    // Flushing first keeps a later write of pending bytes from replacing the time just set.
    if (!Flush()) return false;
    return alsys::SetTimeAndAttributes(fd_, seconds, attributes);
}

bool ALRawFile::Close() {
    if (fd_ < 0) return true;
    bool ok = Flush();
    // Closing may change errno, so the flush's error number is saved and restored when the flush
    // was the failure.
    const int saved = errno;
    if (alsys::Close(fd_) != 0 && ok) {
        ok = false;
    } else if (!ok) {
        errno = saved;
    }
    fd_ = -1;
    batch_.reset();
    capacity_ = 0;
    return ok;
}
