#include "ALInflate.h"

#include "ALStorage.h"

#include <zlib.h>
#ifdef AL_HAVE_ISAL
#include <igzip_lib.h>
#endif

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr int kWindowBits = 15;
constexpr uint32_t kWindowSize = 1u << kWindowBits;

// The two sides of one member's decoding.
struct InflateSides {
    ALStorage& input;
    ALStorage& output;
    uint32_t remaining;  // compressed bytes still to take, when limited
    bool limited;
};

// Input for the decoder, in place in the input's buffer: its unread rest, after loading the next
// buffer when it is used up (a load reports progress and pumps messages). 0 at the end of data,
// after a failure, or once the compressed length is used up.
unsigned TakeInput(void* context, z_const unsigned char** data) {
    auto& sides = *static_cast<InflateSides*>(context);
    ALStorage& input = sides.input;
    int32_t available = input.EndOfData() - input.ReadIndex();
    if (available <= 0) {
        const int32_t loaded = input.LoadBuffer(input.Tell());
        available = loaded > 0 ? loaded : 0;
    }
    uint32_t count = static_cast<uint32_t>(available);
    if (sides.limited) {
        count = std::min(count, sides.remaining);
        sides.remaining -= count;
    }
    *data = input.Buffer() + input.ReadIndex();
    input.SetReadIndex(input.ReadIndex() + static_cast<int32_t>(count));
    return count;
}

// Output of the decoder, handed to the output storage, which takes it in pieces of its buffer
// size: each full buffer is checksummed, written and followed by its events. Non-zero stops the
// decoder once the output has failed.
int GiveOutput(void* context, unsigned char* data, unsigned count) {
    ALStorage& output = static_cast<InflateSides*>(context)->output;
    output.WriteBuffer(data, static_cast<int32_t>(count));
    return output.mStatus.Failed() ? 1 : 0;
}

InflateSides SidesOf(ALStorage& input, ALStorage& output, int32_t compressedLength) {
    return {input, output, static_cast<uint32_t>(compressedLength), compressedLength != -1};
}

}  // namespace

// zlib's call-back inflate decodes straight into its 32 KiB window and hands each filled window
// over. Unlike inflate() into the output's 4096-byte buffer, it does not copy every decoded byte
// into a separate history window, and it stays on zlib's fast path up to the window's end instead
// of leaving it 258 bytes before the end of every output buffer.
bool ALInflateWithZlib(ALStorage& input, ALStorage& output, int32_t compressedLength) {
    const std::unique_ptr<unsigned char[]> window(new (std::nothrow) unsigned char[kWindowSize]);
    z_stream stream{};
    if (!window || inflateBackInit(&stream, kWindowBits, window.get()) != Z_OK) return false;
    InflateSides sides = SidesOf(input, output, compressedLength);
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
    inflateBack(&stream, TakeInput, &sides, GiveOutput, &sides);
    inflateBackEnd(&stream);
    return true;
}

#ifdef AL_HAVE_ISAL

// ISA-L decodes into a 32 KiB output buffer of ours, keeping its own copy of the history between
// calls; each filled buffer goes to the output. Its state (about 85 KiB) holds its tables and that
// history, so both live on the heap for the member's time only.
bool ALInflateWithIsal(ALStorage& input, ALStorage& output, int32_t compressedLength) {
    const std::unique_ptr<inflate_state> state(new (std::nothrow) inflate_state);
    const std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[kWindowSize]);
    if (!state || !window) return false;
    isal_inflate_init(state.get());  // raw deflate, no checksum: the storage computes the CRC
    InflateSides sides = SidesOf(input, output, compressedLength);
    bool inputEnded = false;
    for (;;) {
        if (state->avail_in == 0 && !inputEnded) {
            z_const unsigned char* data = nullptr;
            state->avail_in = TakeInput(&sides, &data);
            state->next_in = const_cast<uint8_t*>(data);
            inputEnded = state->avail_in == 0;
        }
        const uint32_t offered = state->avail_in;
        state->next_out = window.get();
        state->avail_out = kWindowSize;
        const int result = isal_inflate(state.get());
        const uint32_t decoded = kWindowSize - state->avail_out;
        if (decoded > 0 && GiveOutput(&sides, window.get(), decoded) != 0) break;
        if (result < 0 || state->block_state == ISAL_BLOCK_FINISH) break;
        // Neither input taken nor output given: the input has ended and what the decoder still
        // held has come out (or it cannot go on, which must not spin).
        if (decoded == 0 && state->avail_in == offered) break;
    }
    return true;
}

#endif

ALInflateFunction ALDefaultInflate() noexcept {
#ifdef AL_HAVE_ISAL
    return ALInflateWithIsal;
#else
    return ALInflateWithZlib;
#endif
}
