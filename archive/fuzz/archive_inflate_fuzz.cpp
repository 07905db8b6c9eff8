// Fuzz target: arbitrary bytes as a raw deflate stream, decoded by every decoder of the build
// (zlib's and, where the engine has it, ISA-L's) through the engine's storage objects. Where zlib
// decodes the stream to its end, the others must give the same bytes; where it stops on damaged
// data, one decoder's output must be the start of the other's: they may find the damage at
// different points, never decode the same bytes differently.
// Built by scripts/fuzz.sh with libFuzzer; FuzzReplay.cpp replays inputs without it.
#include "ALInflate.h"
#include "ALPkEngine.h"
#include "MemoryStorage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// zlib alone, in one call: whether it decodes the whole input as one complete stream.
bool ZlibDecodesToTheEnd(const uint8_t* data, size_t size) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return false;
    std::vector<uint8_t> out(1 << 16);
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR && stream.avail_out == 0) result = Z_OK;  // only out of room
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

std::vector<uint8_t> Decode(ALInflateFunction inflate, const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    MemoryStorage input(data, size);
    MemoryStorage output(nullptr, 0, &out);
    ALPkDecompressor decoder(0, inflate);
    decoder.Decompress(input, output, -1);
    return out;
}

[[noreturn]] void Broken(const char* what, size_t a, size_t b) {
    std::fprintf(stderr, "fuzz: %s (%zu and %zu bytes)\n", what, a, b);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> reference = Decode(ALInflateWithZlib, data, size);
#ifdef AL_HAVE_ISAL
    const std::vector<uint8_t> other = Decode(ALInflateWithIsal, data, size);
    if (ZlibDecodesToTheEnd(data, size)) {
        if (other != reference) Broken("ISA-L decodes a valid stream differently", reference.size(), other.size());
    } else {
        const size_t common = std::min(reference.size(), other.size());
        if (!std::equal(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(common), other.begin())) {
            Broken("ISA-L and zlib decode the same bytes differently", reference.size(), other.size());
        }
    }
#endif
    return 0;
}
