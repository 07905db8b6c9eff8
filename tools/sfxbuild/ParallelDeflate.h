#pragma once
// Compresses the members of an installer on several threads, into raw deflate streams that are
// the same bytes whatever the number of threads.
//
// Each member is cut into blocks of kBlockSize bytes, and every block is compressed on its own,
// primed with the 32 KiB of the member that come before it. Every block but a member's last
// ends on a byte boundary with an empty stored block (a sync flush), the last one ends the
// stream: joined in order, a member's blocks are one valid deflate stream, and since the cut
// depends only on the data, so do the bytes. Blocks are handed out in member and block order;
// at most two blocks per thread are held at any time, done or in the making.
#include "ALTimeStamp.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

// One block, compressed.
struct DeflatedBlock {
    size_t member = 0;  // index into the members given
    bool first = false;  // the member's first block
    bool last = false;  // the member's last block: its stream ends here
    int64_t length = 0;  // uncompressed bytes of the block
    uint32_t crc = 0;  // CRC-32 of those bytes
    std::vector<uint8_t> data;  // the compressed bytes
    ALTimeStamp time;  // of the member's file (local time), in the first block
    uint16_t attributes = 0;  // of the member's file (storage attribute bits), in the first block
    std::wstring error;  // not empty: the member could not be read, nothing else is set
};

// Compresses one block at a time with one deflate stream, reset between blocks.
class BlockDeflater {
public:
    explicit BlockDeflater(int level);
    ~BlockDeflater();
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    // Compresses the data, primed with the dictionary (the bytes before it, at most 32 KiB),
    // into out: ended with a sync flush, or with the end of the stream when last is set. False
    // when zlib fails (the stream could not be made, or memory ran out).
    bool Deflate(const uint8_t* dictionary, size_t dictionaryLength, const uint8_t* data, size_t length, bool last,
                 std::vector<uint8_t>& out);

private:
    z_stream stream_{};
    bool ready_ = false;
};

class ParallelDeflate {
public:
    static constexpr int64_t kBlockSize = 1024 * 1024;

    struct Member {
        std::wstring path;  // the file to read
        int64_t size = 0;  // bytes to compress: the size the file had when it was listed
    };

    // Starts the threads (at least one). Levels as zlib's, 0 to 9.
    ParallelDeflate(std::vector<Member> members, int level, unsigned threads);
    // Stops the threads, also in the middle of the work.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // The next block, waiting for it; false after the last one. A member that cannot be read
    // comes as one block with its error. A file that has become shorter since it was listed is
    // such an error; bytes it has gained are not read.
    bool Next(DeflatedBlock& block);

private:
    struct Job {
        size_t member;
        int64_t offset;
        int64_t length;
        bool first;
        bool last;
    };

    void Work();
    DeflatedBlock Compress(const Job& job, BlockDeflater& deflater, std::vector<uint8_t>& buffer) const;

    std::vector<Member> members_;
    std::vector<Job> jobs_;
    int level_;
    size_t window_;  // jobs taken but not yet handed out, at most
    std::vector<DeflatedBlock> done_;  // job j waits in done_[j % window_]
    std::vector<char> ready_;
    size_t taken_ = 0;
    size_t delivered_ = 0;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
};
