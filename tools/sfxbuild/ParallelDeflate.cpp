/*
 * Splits each member into jobs of at most kBlockSize bytes, then lets worker threads compress
 * those jobs while Next hands the results back in job order. Workers take job numbers under
 * mutex_, but never more than window_ ahead of what has been delivered. Each worker compresses
 * with its own BlockDeflater and buffer and parks the result in ring slot job % window_. Next
 * waits for the slot of the next job to deliver. changed_ wakes both sides whenever a slot fills
 * or empties and when stop_ is set.
 */
#include "ParallelDeflate.h"

#include "ALFile.h"
#include "ALText.h"

#include <libdeflate.h>

#include <algorithm>
#include <exception>
#include <system_error>

namespace {

// A window of 15 bits gives the 32 KiB dictionary (1 << 15 = 32768) that each block is primed
// with.
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr int64_t kDictionarySize = int64_t{1} << kWindowBits;

}  // namespace

BlockDeflater::BlockDeflater(int level) {
    // The negative window size selects raw deflate, with no zlib header or trailer. When ready_
    // stays false, every Deflate call returns false.
    ready_ = deflateInit2(&stream_, level, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

BlockDeflater::~BlockDeflater() {
    if (ready_) deflateEnd(&stream_);
}

bool BlockDeflater::Deflate(const uint8_t* dictionary, size_t dictionaryLength, const uint8_t* data, size_t length,
                            bool last, std::vector<uint8_t>& out) {
    // The reset makes each block independent of whatever this stream compressed before. The
    // dictionary alone supplies the context, so the output does not depend on which thread ran
    // which jobs.
    if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
    // A member's first block has offset 0 and so no dictionary, and this step is skipped.
    if (dictionaryLength > 0 &&
        deflateSetDictionary(&stream_, dictionary, static_cast<uInt>(dictionaryLength)) != Z_OK) {
        return false;
    }
    // The room deflate may need, known before: with all of it at hand a single call does the
    // work, and how the stored blocks of level 0 are cut (which follows the room given) depends
    // on the length alone. The sync flush adds at most 5 bytes to what the bound allows for.
    out.resize(deflateBound(&stream_, static_cast<uLong>(length)) + 16);
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(length);
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    // A sync flush ends on a byte boundary with an empty stored block, so the next block's bytes
    // can be appended directly.
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const int result = deflate(&stream_, flush);
        // After a sync flush, zlib has finished only when all input is consumed and output room is
        // left over. An exactly full buffer may still hold pending bytes. A finish is done only on
        // Z_STREAM_END.
        const bool complete = last ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out > 0;
        if (complete) break;
        // Z_BUF_ERROR only means no progress was possible for lack of room, so it is answered by
        // growing the buffer below.
        if (result != Z_OK && result != Z_BUF_ERROR) return false;
        const size_t used = out.size() - stream_.avail_out;
        // Resizing may move the buffer, so next_out is recomputed from the count of bytes already
        // written.
        out.resize(out.size() + 64 * 1024);
        stream_.next_out = out.data() + used;
        stream_.avail_out = static_cast<uInt>(out.size() - used);
    }
    out.resize(out.size() - stream_.avail_out);
    return true;
}

ParallelDeflate::ParallelDeflate(std::vector<Member> members, int level, unsigned threads)
    : members_(std::move(members)), level_(level) {
    for (size_t m = 0; m < members_.size(); ++m) {
        const int64_t size = members_[m].size;
        int64_t offset = 0;
        // The do-while gives even an empty member one job, of length 0, with first and last both
        // set. For example, 3 MiB + 17 bytes gives offsets 0, 1, 2 and 3 MiB, and the last job is
        // 17 bytes long.
        do {
            const int64_t length = std::min(kBlockSize, size - offset);
            jobs_.push_back(Job{m, offset, length, offset == 0, offset + length >= size});
            offset += length;
        } while (offset < size);
    }
    threads = std::max(threads, 1u);
    // Two slots per thread. With 3 threads, up to 6 jobs may be taken but not yet delivered, and
    // none of them share a slot.
    window_ = 2 * static_cast<size_t>(threads);
    done_.resize(window_);
    ready_.assign(window_, 0);
    // If a thread cannot start, the loop ends there. threads_ holds only the threads that did
    // start. When none started, Next reports an error instead.
    try {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back(&ParallelDeflate::Work, this);
    } catch (const std::system_error&) {
        // Fewer threads than asked: the ones that started do the work.
    }
}

ParallelDeflate::~ParallelDeflate() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Setting stop_ under the lock keeps a worker from missing it between testing its
        // predicate and starting to wait.
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool ParallelDeflate::Next(DeflatedBlock& block) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (delivered_ >= jobs_.size()) return false;
    // delivered_ is not advanced here, so every later call returns the same error block again.
    if (threads_.empty()) {
        block = DeflatedBlock{};
        block.member = jobs_[delivered_].member;
        block.error = L"cannot start a thread to compress with";
        return true;
    }
    const size_t slot = delivered_ % window_;
    // The slot was free when the worker took this job, because taken_ < delivered_ + window_. It
    // is filled only by this job's result.
    changed_.wait(lock, [&] { return ready_[slot] != 0; });
    block = std::move(done_[slot]);
    ready_[slot] = 0;
    ++delivered_;
    lock.unlock();
    // Emptying a slot makes room in the window, so workers waiting for it are woken.
    changed_.notify_all();
    return true;
}

void ParallelDeflate::Work() {
    BlockDeflater deflater(level_);
    std::vector<uint8_t> buffer;
    for (;;) {
        size_t job = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // For example, with window_ 4 and delivered_ 2, jobs up to number 5 may be taken. A
            // worker also wakes to leave once every job is taken.
            changed_.wait(lock, [&] { return stop_ || taken_ >= jobs_.size() || taken_ < delivered_ + window_; });
            if (stop_ || taken_ >= jobs_.size()) return;
            job = taken_++;
        }
        DeflatedBlock block;
        try {
            // jobs_ and members_ do not change after construction, so they are read here without
            // the lock.
            block = Compress(jobs_[job], deflater, buffer);
        } catch (const std::exception& e) {
            block = DeflatedBlock{};
            block.member = jobs_[job].member;
            block.error = L"cannot compress " + members_[jobs_[job].member].path + L": " + ALUtf8ToWide(e.what());
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_[job % window_] = std::move(block);
            ready_[job % window_] = 1;
        }
        changed_.notify_all();
    }
}

DeflatedBlock ParallelDeflate::Compress(const Job& job, BlockDeflater& deflater, std::vector<uint8_t>& buffer) const {
    DeflatedBlock block;
    block.member = job.member;
    block.first = job.first;
    block.last = job.last;
    block.length = job.length;
    const std::wstring& path = members_[job.member].path;
    ALFile file(path);
    // Every job opens the file itself, so the blocks of one member can be read on different
    // threads at once.
    if (file.Open() < 0) {
        block.error = file.mStatus.StatusText();
        return block;
    }
    block.time = file.mTimeDate;
    block.attributes = file.mAttributes;
    // The block and, before it, the bytes that prime the compressor.
    const int64_t from = std::max<int64_t>(0, job.offset - kDictionarySize);
    const size_t dictionary = static_cast<size_t>(job.offset - from);
    buffer.resize(dictionary + static_cast<size_t>(job.length));
    // Seek takes a 32-bit position, so offsets must stay below 2 GiB.
    file.Seek(static_cast<int32_t>(from));
    const int32_t got = file.ReadBuffer(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (file.mStatus.Failed()) {
        block.error = file.mStatus.StatusText();
        return block;
    }
    // A short read means the file shrank since it was listed. Bytes past the listed size are never
    // read.
    if (static_cast<size_t>(got) != buffer.size()) {
        block.error = L"\"" + path + L"\" became shorter while it was read";
        return block;
    }
    const uint8_t* data = buffer.data() + dictionary;
    // The CRC covers only the block's own bytes, not the dictionary. The caller combines the CRCs
    // of a member's blocks.
    block.crc = libdeflate_crc32(0, data, static_cast<size_t>(job.length));
    if (!deflater.Deflate(buffer.data(), dictionary, data, static_cast<size_t>(job.length), job.last, block.data)) {
        block.error = L"cannot compress \"" + path + L"\": zlib failed";
    }
    return block;
}
