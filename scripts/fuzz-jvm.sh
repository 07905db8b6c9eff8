#!/usr/bin/env bash
# Builds a JVM fuzz target with clang-14 (libFuzzer, ASan, UBSan) in build/fuzz and runs it for the
# given number of seconds (default 120). Run by hand; never part of ctest.
#   scripts/fuzz-jvm.sh [seconds] [target]
# Targets: jvm_parsers_fuzz (PE headers, version texts, tokens, Verify output; the default),
# jvm_spec_fuzz (JVM specification files and their hints) and vm_pack_fuzz (a VM pack read with
# minizip through the entry rules). Further libFuzzer options may follow.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
target=${2:-jvm_parsers_fuzz}
shift $(( $# > 2 ? 2 : $# ))
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCORVANE_FUZZ=ON -DCORVANE_SANITIZE=ON >/dev/null
cmake --build build/fuzz -j2 --target "$target"
corpus="build/fuzz/corpus/${target%_fuzz}"
mkdir -p "$corpus"
exec "build/fuzz/jvm/$target" -max_total_time="$seconds" -max_len=4096 "$@" "$corpus"
