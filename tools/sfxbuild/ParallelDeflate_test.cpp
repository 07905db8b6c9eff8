#include "ParallelDeflate.h"

#include "ALTestSupport.h"
#include "ALText.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace altest;

namespace {

constexpr size_t kBlock = static_cast<size_t>(ParallelDeflate::kBlockSize);

// Inflates one raw deflate stream; empty unless the stream ends exactly at the end of the bytes.
Bytes InflateWhole(const Bytes& stream, size_t expected) {
    z_stream s{};
    inflateInit2(&s, -15);
    Bytes out(expected + 1);
    s.next_in = const_cast<Bytef*>(stream.data());
    s.avail_in = static_cast<uInt>(stream.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&s, Z_FINISH);
    const bool whole = result == Z_STREAM_END && s.avail_in == 0;
    out.resize(s.total_out);
    inflateEnd(&s);
    return whole ? out : Bytes();
}

struct Collected {
    std::vector<Bytes> streams;
    std::vector<uint32_t> crcs;
    std::vector<size_t> blocks;
};

// Every block of a run, joined per member; the blocks must come in member order, each member's
// opening with its first block and closing with its last.
Collected Collect(ParallelDeflate& deflate, size_t members) {
    Collected c{std::vector<Bytes>(members), std::vector<uint32_t>(members), std::vector<size_t>(members)};
    size_t next = 0;  // the member expected to open next
    bool open = false;
    DeflatedBlock block;
    while (deflate.Next(block)) {
        EXPECT_TRUE(block.error.empty()) << ALWideToUtf8(block.error);
        EXPECT_EQ(block.first, !open) << block.member;
        EXPECT_EQ(block.member, open ? next - 1 : next);
        if (!open) ++next;
        const size_t m = block.member;
        c.streams[m].insert(c.streams[m].end(), block.data.begin(), block.data.end());
        const z_off_t length = static_cast<z_off_t>(block.length);
        c.crcs[m] = c.blocks[m] == 0 ? block.crc : static_cast<uint32_t>(crc32_combine(c.crcs[m], block.crc, length));
        ++c.blocks[m];
        open = !block.last;
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(next, members);
    return c;
}

}  // namespace

TEST(ParallelDeflate, MembersComeBackAsOneStreamEachWhateverTheThreads) {
    ScratchFolder scratch;
    struct Case {
        const char* name;
        size_t size;
        bool random;  // incompressible: stored blocks inside the stream
        size_t blocks;
    } cases[] = {
        {"empty", 0, false, 1},
        {"one-byte", 1, false, 1},
        {"one-short-of-a-block", kBlock - 1, false, 1},
        {"one-block", kBlock, false, 1},
        {"one-over", kBlock + 1, true, 2},
        {"several", 3 * kBlock + 17, false, 4},
        {"random", 2 * kBlock + 5, true, 3},
    };
    std::vector<ParallelDeflate::Member> members;
    std::vector<Bytes> contents;
    for (const Case& c : cases) {
        contents.push_back(c.random ? Random(c.size, 7) : Pattern(c.size, 7));
        WriteFile(c.name, contents.back());
        members.push_back({scratch.Name(c.name), static_cast<int64_t>(c.size)});
    }
    Collected reference;
    for (unsigned threads : {1u, 2u, 8u}) {
        for (int level : {6, 0}) {
            ParallelDeflate deflate(members, level, threads);
            const Collected got = Collect(deflate, members.size());
            for (size_t i = 0; i < members.size(); ++i) {
                const Case& c = cases[i];
                EXPECT_EQ(got.blocks[i], c.blocks) << c.name;
                EXPECT_EQ(InflateWhole(got.streams[i], c.size), contents[i]) << c.name << " level " << level;
                EXPECT_EQ(got.crcs[i], Crc32(contents[i])) << c.name;
            }
            if (level != 6) continue;
            if (threads == 1) {
                reference = got;
            } else {
                EXPECT_EQ(got.streams, reference.streams) << threads << " threads";
            }
        }
    }
    // The joins cost next to nothing against one stream made at once.
    const Bytes whole = RawDeflate(contents[5]);
    EXPECT_LE(reference.streams[5].size(), whole.size() + whole.size() / 1000);
}

TEST(ParallelDeflate, UnreadableMembersFailWithTheirName) {
    ScratchFolder scratch;
    WriteFile("short.bin", Pattern(1000, 1));
    WriteFile("fine.bin", Pattern(kBlock * 3, 2));
    struct Case {
        const char* name;
        int64_t listed;  // the size the member had when listed
        const char* error;
    } cases[] = {
        {"missing.bin", 10, "File open failure.  Open of "},
        {"short.bin", 1001, "short.bin\" became shorter while it was read"},
        {"short.bin", static_cast<int64_t>(kBlock) + 5, "short.bin\" became shorter while it was read"},
    };
    for (const Case& c : cases) {
        // A good member before, many blocks after: the failure comes in its place, and the
        // blocks still in the making are abandoned when the run ends early.
        ParallelDeflate deflate({{scratch.Name("fine.bin"), static_cast<int64_t>(kBlock * 3)},
                                 {scratch.Name(c.name), c.listed},
                                 {scratch.Name("fine.bin"), static_cast<int64_t>(kBlock * 3)}},
                                6, 3);
        DeflatedBlock block;
        std::wstring error;
        while (error.empty() && deflate.Next(block)) error = block.error;
        EXPECT_EQ(block.member, 1u) << c.name;
        EXPECT_NE(ALWideToUtf8(error).find(c.error), std::string::npos) << ALWideToUtf8(error);
        EXPECT_NE(ALWideToUtf8(error).find(c.name), std::string::npos) << ALWideToUtf8(error);
    }
}
