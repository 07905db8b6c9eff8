#!/usr/bin/env bash
# Builds one of the archive engine's fuzz targets with clang-14, libFuzzer, ASan and UBSan in
# build/fuzz and runs it on a seed corpus made here (a ZIP of a small tree, Info-ZIP archives,
# an installer with an opaque extra field). Not part of the test suite: run by hand.
#   scripts/fuzz.sh [memory|disk|inflate] [SECONDS [LIBFUZZER-OPTION...]]   (default: memory, 600 s)
# memory: the directory reader, extraction and engines over memory, thousands of inputs a second;
# disk: the same on real files, checking that nothing lands outside the target folder;
# inflate: raw deflate streams through every decoder of the build, which must agree.
# e.g. scripts/fuzz.sh memory 0 -runs=10000000 for ten million inputs, however long they take;
# scripts/fuzz.sh disk 300 -len_control=0 to try long inputs from the start.
# Crashing inputs land in build/fuzz/crashes; keep them in archive/fuzz/regressions once fixed
# (ctest replays that folder through every target under ASan and UBSan).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
target=memory
if [ $# -gt 0 ] && { [ "$1" = memory ] || [ "$1" = disk ] || [ "$1" = inflate ]; }; then
  target=$1
  shift
fi
seconds=${1:-600}
shift $(( $# > 0 ? 1 : 0 ))
build=$root/build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCORVANE_FUZZ=ON -DCORVANE_SANITIZE=ON >/dev/null
cmake --build "$build" -j2 --target "archive_${target}_fuzz"

crashes=$build/crashes
mkdir -p "$crashes"
if [ "$target" = inflate ]; then
  corpus=$build/corpus/inflate
  mkdir -p "$corpus"
  # Raw deflate streams: stored, fixed and dynamic codes, long matches, several blocks.
  [ -n "$(ls -A "$corpus")" ] || python3 - "$corpus" <<'PY'
import os, random, sys, zlib
rng = random.Random(7)
texts = {"text": b"the launcher reads its property file and starts the runtime " * 40,
         "runs": b"a" * 3000 + b"ab" * 700, "mixed": bytes(rng.randrange(256) for _ in range(2000)) + b"x" * 900,
         "short": b"MZ"}
for name, data in texts.items():
    for level in (0, 1, 6, 9):
        for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FIXED, zlib.Z_HUFFMAN_ONLY):
            c = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
            half = len(data) // 2  # a full flush in the middle: two blocks
            out = c.compress(data[:half]) + c.flush(zlib.Z_FULL_FLUSH) + c.compress(data[half:]) + c.flush()
            open(os.path.join(sys.argv[1], "%s-%d-%d.deflate" % (name, level, strategy)), "wb").write(out)
PY
fi
corpus=${corpus:-$build/corpus/archive}
mkdir -p "$corpus"
if [ -z "$(ls -A "$corpus")" ]; then
  seed=$(mktemp -d)
  mkdir -p "$seed/t/Windows/lib"
  printf 'vrx.java.main=a.Main\n' > "$seed/t/Windows/setup.vrx"
  seq 1 300 > "$seed/t/Windows/lib/n.txt"
  printf 'MZ' > "$seed/t/Windows/setup.exe"
  (cd "$seed/t" && zip -q -r -X "$corpus/plain.zip" . && zip -q -r -X -0 "$corpus/stored.zip" . \
     && zip -q -r -X -9 "$corpus/max.zip" .)
  printf 'MZstub' > "$seed/stub.exe"
  if [ -x "$root/build/native/tools/sfxbuild/sfxbuild" ]; then
    "$root/build/native/tools/sfxbuild/sfxbuild" --quiet --stub "$seed/stub.exe" --launcher 'Windows\setup.exe' \
      --time 2025-09-15T11:16:22 -o "$corpus/installer.exe" "$seed/t"
  fi
  # An installer of another builder: program image, header, then members whose 11-byte extra
  # field of hex digits is not in tagged form.
  python3 - "$corpus/opaque-extra.exe" <<'PY'
import io, sys, zipfile
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in (("Windows/setup.vrx", b"vrx.java.main=a.Main\n"), ("Windows/lib/n.txt", b"1 2 3\n" * 50)):
        info = zipfile.ZipInfo(name, (2025, 9, 15, 11, 16, 22))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.extra = b"0A1B2C3D4E5"
        z.writestr(info, data)
header = b"[>N\0" + b"Windows\\setup.exe".ljust(1024, b"\0")
open(sys.argv[1], "wb").write(b"MZ" + bytes(510) + header + buffer.getvalue())
PY
  cp "$root"/archive/fuzz/regressions/*.* "$corpus"/ 2>/dev/null || true
  rm -rf "$seed"
fi
cd "$build"
ASAN_OPTIONS=detect_leaks=1 "./archive/archive_${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
  -rss_limit_mb=1024 -artifact_prefix="$crashes/" -print_final_stats=1 "$@" "$corpus"
