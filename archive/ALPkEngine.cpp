/*
 * Provides the raw-deflate engines used for ZIP members. The decompressor hands the work to a
 * pluggable inflate function over two storage objects. The compressor drives zlib's deflate
 * directly on the input and output storage buffers. Both engines map a type code to a two-bit
 * deflate option in Clone and hand out copy engines for the copy and stored types. Each operation
 * opens the storages with OpenBoth and returns through Finish with the flags of what it opened.
 */
#include "ALPkEngine.h"

#include "ALCopyEngine.h"
#include "ALStorage.h"

#include <zlib.h>

#include <memory>

namespace {

// Maps the default type and the four deflate types to option 0 to 3. -1 means the type is not a
// deflate type, and Clone then returns null.
int32_t OptionOfType(int32_t type) {
    switch (type) {
        case AL_ENGINE_DEFAULT:
        case AL_PK_DEFLATE_NORMAL: return 0;
        case AL_PK_DEFLATE_MAXIMUM: return 1;
        case AL_PK_DEFLATE_FAST: return 2;
        case AL_PK_DEFLATE_SUPER_FAST: return 3;
        default: return -1;
    }
}

}  // namespace

ALPkDecompressor::ALPkDecompressor(int32_t option, ALInflateFunction inflate) noexcept
    : ALDecompressor(AL_PK_DEFLATE_NORMAL + (option & 3), "Inflate"), option_(option & 3), inflate_(inflate) {}

std::unique_ptr<ALDecompressor> ALPkDecompressor::Clone(int32_t type) const {
    if (type == AL_COMPRESSION_COPY || type == AL_PK_STORED) return std::make_unique<ALCopyDecompressor>();
    const int32_t option = OptionOfType(type);
    if (option < 0) return nullptr;
    return std::make_unique<ALPkDecompressor>(option, inflate_);
}

int32_t ALPkDecompressor::Decompress(ALStorage& input, ALStorage& output, int32_t compressedLength) {
    bool openedInput = false, openedOutput = false;
    if (OpenBoth(input, output, openedInput, openedOutput) < 0) {
        return Finish(input, output, openedInput, openedOutput);
    }
    // The CRC is seeded on the output, so the checksum covers the bytes the decoder writes;
    // damaged input shows up as a CRC mismatch for the caller.
    output.InitCrc(0xFFFFFFFFu);
    output.FlushBuffer();
    // A false return from the decoder is reported as a failure to create the engine; damaged data
    // still returns true.
    if (!inflate_(input, output, compressedLength)) {
        mStatus.SetError(AL_CANT_CREATE_ENGINE, L"Error creating inflate engine");
    }
    output.FlushBuffer();
    return Finish(input, output, openedInput, openedOutput);
}

namespace {

struct LevelInfo {
    const char* name;
    int32_t option;
    int32_t level;
};

// Turns a zlib level into a name, a ZIP option and the level passed to deflateInit2. For example,
// 1 gives option 2 (fast), 9 gives option 1, and 2 to 8 give option 0. Level 0 keeps option 0 and
// is named "Stored".
LevelInfo DescribeLevel(int32_t level) {
    if (level == 0) return {"Stored", 0, 0};
    if (level == 1) return {"Deflate Fast", 2, 1};
    if (level >= 2 && level <= 8) return {"Deflate Normal", 0, level};
    if (level == 9) return {"Deflate Maximum", 1, 9};
    return {"???", 0, -1};
}

}  // namespace

ALPkCompressor::ALPkCompressor(int32_t level, int32_t windowBits, int32_t memoryLevel) noexcept
    : ALCompressor(AL_PK_DEFLATE_NORMAL, "???"), option_(0), level_(-1),
      windowBits_(windowBits == -2 ? 15 : windowBits), memoryLevel_(memoryLevel == -2 ? 8 : memoryLevel) {
    const LevelInfo info = DescribeLevel(level == -2 ? 6 : level);
    name_ = info.name;
    option_ = info.option;
    level_ = info.level;
    // The type code follows the option chosen by DescribeLevel; level 9, for example, gives
    // AL_PK_DEFLATE_NORMAL + 1.
    typeCode_ = AL_PK_DEFLATE_NORMAL + option_;
}

std::unique_ptr<ALCompressor> ALPkCompressor::Clone(int32_t type) const {
    if (type == AL_COMPRESSION_COPY || type == AL_PK_STORED) return std::make_unique<ALCopyCompressor>();
    const int32_t option = OptionOfType(type);
    if (option < 0) return nullptr;
    // The clone keeps this engine's level, window and memory level, and only its option and type
    // code follow the requested type.
    auto copy = std::make_unique<ALPkCompressor>(level_, windowBits_, memoryLevel_);
    copy->option_ = option;
    copy->typeCode_ = AL_PK_DEFLATE_NORMAL + option;
    return copy;
}

int32_t ALPkCompressor::Compress(ALStorage& input, ALStorage& output) {
    bool openedInput = false, openedOutput = false;
    if (OpenBoth(input, output, openedInput, openedOutput) < 0) {
        return Finish(input, output, openedInput, openedOutput);
    }
    // The CRC is kept over the input, the uncompressed data.
    input.InitCrc(0xFFFFFFFFu);
    z_stream stream{};
    // Negative window bits make zlib produce a raw stream with no zlib header or trailer, as ZIP
    // members need.
    const int init = deflateInit2(&stream, level_, Z_DEFLATED, -windowBits_, memoryLevel_, Z_DEFAULT_STRATEGY);
    if (init != Z_OK) {
        deflateEnd(&stream);
        mStatus.SetError(AL_CANT_CREATE_ENGINE, L"Error creating deflate engine. ZLIB returned %d\n", init);
        return Finish(input, output, openedInput, openedOutput);
    }
    output.FlushBuffer();
    // deflate writes straight into the output storage's buffer, and drain hands the filled part
    // over.
    const uInt outputSpace = static_cast<uInt>(output.BufferSize());
    stream.next_out = output.Buffer();
    stream.avail_out = outputSpace;
    // Hands what deflate produced to the output and gives it the whole buffer again.
    auto drain = [&]() {
        // An untouched buffer is not flushed, so no empty writes happen.
        if (stream.avail_out != outputSpace) {
            output.SetWriteIndex(static_cast<int32_t>(outputSpace - stream.avail_out));
            output.FlushBuffer();
            stream.next_out = output.Buffer();
            stream.avail_out = outputSpace;
        }
    };
    for (;;) {
        // The input is refilled only when zlib has consumed everything and the storage buffer is
        // exhausted. A negative LoadBuffer marks the end of input and starts the finishing loop.
        if (stream.avail_in == 0 && input.ReadIndex() >= input.EndOfData() &&
            input.LoadBuffer(input.Tell()) < 0) {
            int result = Z_OK;
            // Z_FINISH is repeated, draining after each call, because one call fills at most one
            // buffer. The loop stops at Z_STREAM_END, at any other non-Z_OK result, or on an
            // output failure.
            while (result == Z_OK && !output.mStatus.Failed()) {
                result = deflate(&stream, Z_FINISH);
                drain();
            }
            deflateEnd(&stream);
            return Finish(input, output, openedInput, openedOutput);
        }
        if (stream.avail_in == 0) {
            stream.next_in = input.Buffer() + input.ReadIndex();
            stream.avail_in = static_cast<uInt>(input.EndOfData() - input.ReadIndex());
            // The whole loaded block is handed to zlib at once, and the read index is moved to its
            // end so that the next pass loads more data.
            input.SetReadIndex(input.EndOfData());
        }
        const int result = deflate(&stream, Z_NO_FLUSH);
        drain();
        // A write failure or any deflate result other than Z_OK ends compression; the stream is
        // released first.
        if (output.mStatus.Failed() || result != Z_OK) {
            deflateEnd(&stream);
            return Finish(input, output, openedInput, openedOutput);
        }
    }
}
