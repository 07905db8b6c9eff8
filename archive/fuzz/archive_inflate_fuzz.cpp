// Fuzz target: arbitrary bytes as a raw deflate stream, decoded by every decoder of the engine
// (zlib's call-back decoder and, where the build has it, ISA-L's) through its storage objects,
// against zlib's plain inflate over the whole input. Where the stream ends, every decoder must
// give the same bytes; where it is damaged, the same bytes as far as zlib got before the fault
// (the decoders may find it at different points and write different bytes after it).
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

// zlib's own inflate over the whole input at once: the bytes it decodes before the stream ends
// or before the first fault it finds, and whether the stream ended.
struct Reference {
    std::vector<uint8_t> bytes;
    bool complete = false;
};

Reference DecodeWithZlib(const uint8_t* data, size_t size) {
    Reference reference;
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) std::abort();
    uint8_t out[1 << 16];
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        result = inflate(&stream, Z_NO_FLUSH);
        reference.bytes.insert(reference.bytes.end(), out, out + (sizeof out - stream.avail_out));
        if (result == Z_BUF_ERROR && stream.avail_out == 0) result = Z_OK;  // only out of room
    }
    inflateEnd(&stream);
    reference.complete = result == Z_STREAM_END;
    return reference;
}

std::vector<uint8_t> Decode(ALInflateFunction inflate, const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    MemoryStorage input(data, size);
    MemoryStorage output(nullptr, 0, &out);
    ALPkDecompressor decoder(0, inflate);
    decoder.Decompress(input, output, -1);
    return out;
}

[[noreturn]] void Broken(const char* decoder, const char* what, size_t reference, size_t decoded) {
    std::fprintf(stderr, "fuzz: %s %s (zlib %zu bytes, %s %zu)\n", decoder, what, reference, decoder, decoded);
    std::abort();
}

// A decoder of the engine against the reference: the same bytes for a stream that ends; for a
// damaged one, the same bytes as far as both go up to the fault, and whatever after it.
void Check(const char* name, ALInflateFunction inflate, const Reference& reference, const uint8_t* data, size_t size) {
    const std::vector<uint8_t> decoded = Decode(inflate, data, size);
    if (reference.complete) {
        if (decoded != reference.bytes) Broken(name, "decodes a whole stream differently", reference.bytes.size(), decoded.size());
        return;
    }
    const size_t common = std::min(reference.bytes.size(), decoded.size());
    if (!std::equal(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(common), reference.bytes.begin())) {
        Broken(name, "decodes bytes before the fault differently", reference.bytes.size(), decoded.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const Reference reference = DecodeWithZlib(data, size);
    Check("the engine's zlib decoder", ALInflateWithZlib, reference, data, size);
#ifdef AL_HAVE_ISAL
    Check("ISA-L", ALInflateWithIsal, reference, data, size);
#endif
    return 0;
}
