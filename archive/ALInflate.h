#pragma once
// Raw deflate decoders (no header, 32 KiB window) from an input storage to an output storage.
// Both read the input in place from its buffer and hand what they decode to the output, which
// takes it in pieces of its own buffer size. They stop when the stream ends, the data is damaged,
// the input ends, compressedLength bytes (-1: no limit) are consumed or the output fails; what was
// decoded by then has been handed over. A damaged or truncated stream is not an error here: it
// shows as a CRC mismatch to the caller. False only when the decoder could not be set up.
#include <cstdint>

class ALStorage;

using ALInflateFunction = bool (*)(ALStorage& input, ALStorage& output, int32_t compressedLength);

// zlib's call-back decoder: every build has it.
bool ALInflateWithZlib(ALStorage& input, ALStorage& output, int32_t compressedLength);

#ifdef AL_HAVE_ISAL
// ISA-L's decoder, about twice as fast as zlib's where it has its assembly (x86-64).
bool ALInflateWithIsal(ALStorage& input, ALStorage& output, int32_t compressedLength);
#endif

// The fastest decoder of this build.
ALInflateFunction ALDefaultInflate() noexcept;
