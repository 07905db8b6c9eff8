#!/usr/bin/env bash
# Builds a JVM fuzz target with clang-14 (libFuzzer, ASan, UBSan) in build/fuzz and runs it for
# the given number of seconds (default 120): jvm_parsers (the default) or vm_pack (VM pack
# reading). Run by hand; never part of ctest.
#   scripts/fuzz-jvm.sh [seconds] [jvm_parsers|vm_pack]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
target=${2:-jvm_parsers}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCORVANE_FUZZ=ON -DCORVANE_SANITIZE=ON >/dev/null
cmake --build build/fuzz -j2 --target "${target}_fuzz"
mkdir -p "build/fuzz/corpus/$target"
exec "build/fuzz/jvm/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
  "build/fuzz/corpus/$target"
