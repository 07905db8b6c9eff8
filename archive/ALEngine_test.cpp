/*
 * Tests the deflate and copy engines on real files in a scratch folder. It checks which engine
 * each clone table yields for a type code, and how a compression level maps to name, option and
 * stored level. It runs a large round trip through every built-in decoder, and checks how short,
 * truncated and damaged input and a failing output end decoding. It also covers the copy engines'
 * partial copy and their open failure. The ALFile subclasses below override the buffer hooks to
 * watch how an engine drives its storage: flush sizes, a write failure on the third flush, and the
 * number of buffers loaded.
 */
#include "ALCopyEngine.h"
#include "ALFile.h"
#include "ALPkEngine.h"
#include "ALTestSupport.h"
#include "ALText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace altest;

namespace {

// Used only to print wide names and status texts in gtest failure messages.
std::string U8(const wchar_t* w) { return ALWideToUtf8(w); }

// Every deflate decoder of this build: the engine's default and the others it could use.
struct Decoder {
    const char* name;
    ALInflateFunction inflate;
};

// zlib's decoder always comes first, and ISA-L's is added only when AL_HAVE_ISAL is defined, so
// each decoder test runs once per decoder compiled in.
std::vector<Decoder> Decoders() {
    std::vector<Decoder> all{{"zlib", ALInflateWithZlib}};
#ifdef AL_HAVE_ISAL
    all.push_back({"isal", ALInflateWithIsal});
#endif
    return all;
}

// Counts the bytes of every flush, to see the passes of an engine.
class CountingFile : public ALFile {
public:
    using ALFile::ALFile;
    int32_t FlushBuffer() override {
        // Only flushes that carry data count, and the base class still writes them, so the output
        // file stays complete for comparison.
        if (WriteIndex() > 0) largest = std::max(largest, WriteIndex());
        return ALFile::FlushBuffer();
    }
    int32_t largest = 0;
};

// Fails its third flush, as a full disk would.
class FailingFile : public ALFile {
public:
    using ALFile::ALFile;
    int32_t FlushBuffer() override {
        // The status is set before returning because GiveOutput checks the output's status to stop
        // the decoder; the first two flushes succeed, so some output exists before the failure.
        if (++flushes == 3) {
            mStatus.SetError(AL_WRITE_ERROR, L"disk full");
            return AL_WRITE_ERROR;
        }
        return ALFile::FlushBuffer();
    }
    int32_t flushes = 0;
};

// Counts the buffers loaded, to see how far a decoder read.
class LoadCountingFile : public ALFile {
public:
    using ALFile::ALFile;
    int32_t LoadBuffer(int32_t position) override {
        // Counted before delegating, so a load that hits end of file counts too.
        ++loads;
        return ALFile::LoadBuffer(position);
    }
    int32_t loads = 0;
};

}  // namespace

TEST(ALEngine, CloneTables) {
    // Each row gives a type code, the name its ALPkDecompressor clone must report (null when
    // neither pk engine clones it), and the option, which is -1 when the clone is the binary copy
    // engine. For a pk row, TypeCode is 108 plus the option, so type 110 gives option 2, and the
    // compressor clone keeps level 9 from the engine it came from.
    struct Case {
        int32_t type;
        const char* pk;  // name of ALPkDecompressor's clone, or null
        int32_t option;
    } cases[] = {
        {-1, "Inflate", 0}, {0, "Binary copy", -1}, {100, "Binary copy", -1}, {108, "Inflate", 0},
        {109, "Inflate", 1}, {110, "Inflate", 2}, {111, "Inflate", 3}, {112, nullptr, 0}, {112 - 4, "Inflate", 0},
        {12, nullptr, 0},
    };
    ALPkDecompressor inflate;
    ALPkCompressor deflate(9);
    for (const Case& c : cases) {
        auto d = inflate.Clone(c.type);
        auto e = deflate.Clone(c.type);
        if (c.pk == nullptr) {
            EXPECT_FALSE(d) << c.type;
            EXPECT_FALSE(e) << c.type;
            continue;
        }
        ASSERT_TRUE(d) << c.type;
        ASSERT_TRUE(e) << c.type;
        EXPECT_STREQ(d->Name(), c.pk) << c.type;
        // A copy row has no Option() to compare, so only its name is checked.
        if (c.option >= 0) {
            EXPECT_EQ(static_cast<ALPkDecompressor&>(*d).Option(), c.option);
            EXPECT_EQ(d->TypeCode(), 108 + c.option);
            auto& pk = static_cast<ALPkCompressor&>(*e);
            EXPECT_EQ(pk.Option(), c.option);
            EXPECT_EQ(pk.Level(), 9);
        }
    }
    // The copy decompressor clones the default types -1 and 0 but not 100, and the copy compressor
    // refuses the pk type 108.
    ALCopyDecompressor copy;
    EXPECT_TRUE(copy.Clone(-1));
    EXPECT_TRUE(copy.Clone(0));
    EXPECT_FALSE(copy.Clone(100));
    EXPECT_FALSE(ALCopyCompressor().Clone(108));
}

TEST(ALEngine, CompressorLevels) {
    struct Case {
        int32_t level;
        const char* name;
        int32_t option;
        int32_t stored;
    } cases[] = {{0, "Stored", 0, 0},         {1, "Deflate Fast", 2, 1},   {2, "Deflate Normal", 0, 2},
                 {8, "Deflate Normal", 0, 8}, {9, "Deflate Maximum", 1, 9}, {12, "???", 0, -1},
                 {-5, "???", 0, -1},          {-2, "Deflate Normal", 0, 6}};
    for (const Case& c : cases) {
        ALPkCompressor e(c.level);
        EXPECT_STREQ(e.Name(), c.name) << c.level;
        EXPECT_EQ(e.Option(), c.option) << c.level;
        EXPECT_EQ(e.Level(), c.stored) << c.level;
    }
    // -2 for window bits and memory level likewise picks the defaults 15 and 8.
    const ALPkCompressor defaults(-2, -2, -2);
    EXPECT_EQ(defaults.WindowBits(), 15);
    EXPECT_EQ(defaults.MemoryLevel(), 8);
}

TEST(ALEngine, DeflateRoundTripInPasses) {
    ScratchFolder scratch;
    // Three million pattern bytes followed by random bytes give the stream both compressible and
    // incompressible stretches; level 12, though out of range, must still round trip.
    Bytes data = Pattern(3000000, 5);
    const Bytes noise = Random(2125182, 6);
    data.insert(data.end(), noise.begin(), noise.end());  // 5,125,182 bytes
    WriteFile("in.bin", data);
    for (int level : {12, 0, 1, 6, 9}) {
        ALFile in(L"in.bin");
        ALFile packed(L"packed.bin");
        ALPkCompressor compressor(level);
        ASSERT_EQ(compressor.Compress(in, packed), 0) << U8(compressor.mStatus.StatusText());
        // The input's CRC, taken while Compress reads it, must equal the complement of Crc32 over
        // the same bytes, and Compress leaves both files closed.
        EXPECT_EQ(in.GetCrc(), ~Crc32(data));
        EXPECT_FALSE(in.IsOpen());
        EXPECT_FALSE(packed.IsOpen());

        for (const Decoder& decoder : Decoders()) {
            SCOPED_TRACE(decoder.name);
            ALFile source(L"packed.bin");
            CountingFile out(L"out.bin");
            ALPkDecompressor inflate(0, decoder.inflate);
            // Unlike Compress, Decompress gets an already open source and the compressed length,
            // and it must leave the source open and positioned exactly at that length.
            ASSERT_EQ(source.Open(), 0);
            const int32_t length = source.GetSize();
            ASSERT_EQ(inflate.Decompress(source, out, length), 0) << U8(inflate.mStatus.StatusText());
            EXPECT_TRUE(source.IsOpen());  // open before, still open
            EXPECT_EQ(source.Tell(), length);
            source.Close();
            EXPECT_EQ(out.GetCrc(), ~Crc32(data)) << level;
            // No flush may exceed 4096 bytes, even though the decoders hand over 32 KiB windows:
            // the output storage cuts them into buffer-sized pieces.
            EXPECT_LE(out.largest, 4096);
            EXPECT_EQ(ReadFile("out.bin"), data) << level;
        }
    }
}

TEST(ALEngine, ShortAndDamagedInput) {
    ScratchFolder scratch;
    const Bytes data = Pattern(100000, 2);
    const Bytes packed = RawDeflate(data);
    WriteFile("whole.bin", packed);
    WriteFile("half.bin", Bytes(packed.begin(), packed.begin() + packed.size() / 2));
    Bytes damaged = packed;
    // Inverting byte 10 damages the stream near its start, so the decoded output cannot match the
    // data's CRC.
    damaged[10] ^= 0xFF;
    WriteFile("damaged.bin", damaged);
    // A length of -1 means no limit; complete says whether the output's CRC must match the data.
    struct Case {
        const wchar_t* file;
        int32_t length;
        bool complete;
    } cases[] = {
        {L"whole.bin", -1, true},
        {L"whole.bin", 0, false},  // nothing to inflate: empty output
        {L"whole.bin", static_cast<int32_t>(packed.size() / 3), false},  // cut by the length
        {L"half.bin", -1, false},  // truncated: no error here, the CRC tells
        {L"damaged.bin", -1, false},
    };
    for (const Decoder& decoder : Decoders()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(decoder.name) + " " + U8(c.file) + " " + std::to_string(c.length));
            ALFile in(c.file);
            ALFile out(L"out.bin");
            ALPkDecompressor inflate(0, decoder.inflate);
            // Every case returns 0, because a short or damaged stream is not an engine error and
            // only the CRC reveals it.
            EXPECT_EQ(inflate.Decompress(in, out, c.length), 0);
            const bool matches = out.GetCrc() == ~Crc32(data);
            EXPECT_EQ(matches, c.complete);
            const Bytes written = ReadFile("out.bin");
            if (c.length == 0) {
                EXPECT_TRUE(written.empty());
            }
            // For the truncated and length-cut cases, more than one 4096-byte buffer must have
            // been written, and it must be a prefix of the data. The damaged case is left out
            // because its bytes need not match.
            if (!c.complete && c.length != 0 && std::wstring(c.file) != L"damaged.bin") {
                // What was decoded before the input ran out is written, not held back.
                EXPECT_GT(written.size(), 4096u);
                ASSERT_LE(written.size(), data.size());
                EXPECT_TRUE(std::equal(written.begin(), written.end(), data.begin()));
            }
        }
    }
}

// Output that fails stops the decoding within a window and is the engine's result.
TEST(ALEngine, FailingOutputStopsTheDecoder) {
    // Random bytes barely compress, so the stream spans many input buffers. With the third flush
    // failing, fewer than 20 loads shows the decoder stopped soon after the failure, and
    // AL_WRITE_ERROR is what Decompress returns.
    ScratchFolder scratch;
    const Bytes data = Random(1000000, 3);  // stored as it is: about 245 input buffers
    WriteFile("packed.bin", RawDeflate(data));
    for (const Decoder& decoder : Decoders()) {
        SCOPED_TRACE(decoder.name);
        LoadCountingFile in(L"packed.bin");
        FailingFile out(L"out.bin");
        ALPkDecompressor inflate(0, decoder.inflate);
        EXPECT_EQ(inflate.Decompress(in, out, -1), AL_WRITE_ERROR);
        EXPECT_LT(in.loads, 20);
    }
}

TEST(ALEngine, CopyEngines) {
    ScratchFolder scratch;
    const Bytes data = Random(10000, 9);
    WriteFile("in.bin", data);
    ALFile in(L"in.bin");
    ALFile out(L"copy.bin");
    ALCopyCompressor copy;
    ASSERT_EQ(copy.Compress(in, out), 0);
    EXPECT_EQ(in.GetCrc(), ~Crc32(data));
    ALFile source(L"copy.bin");
    ALFile part(L"part.bin");
    ALCopyDecompressor take;
    // The length 1234 caps the copy, so only the first 1234 bytes reach part.bin.
    ASSERT_EQ(take.Decompress(source, part, 1234), 0);
    EXPECT_EQ(ReadFile("part.bin"), Bytes(data.begin(), data.begin() + 1234));

    ALFile missing(L"missing.bin");
    ALFile sink(L"sink.bin");
    // A missing source gives AL_CANT_OPEN_FILE, and the status text must begin with ALFile::Open's
    // message; rfind at 0 tests that prefix.
    EXPECT_EQ(take.Decompress(missing, sink, -1), AL_CANT_OPEN_FILE);
    EXPECT_EQ(U8(take.mStatus.StatusText()).rfind("File open failure.  Open of missing.bin", 0), 0u);
}
