#!/usr/bin/env bash
# Builds the raw PDF fuzzer with clang (libFuzzer, ASan, UBSan) and runs it
# on a copy of the seed corpus: the raw reader's corpus, the damaged-file
# fixtures and the PDFs named in SEEDS (files or folders, space-separated).
#   [SEEDS="..."] tools/fuzz-pdfraw.sh [seconds] [extra libFuzzer flags...]
# Crashing inputs land in build/fuzz-pdfraw/crashes/; copy them into
# tests/pdfraw/corpus/ so the test run replays them.
# It builds the fuzzer target of the normal build (tools/fuzz) in a build
# folder of its own, configured with clang, libFuzzer and the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-600}
shift || true
OUT=build/fuzz-pdfraw
mkdir -p "$OUT/corpus" "$OUT/crashes"
CC=${CC:-clang-14}
CXX=${CXX:-clang++-14}
SANITIZE="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$OUT/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$CC" \
  -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_FLAGS="$SANITIZE" -DCMAKE_CXX_FLAGS="$SANITIZE" \
  -DDAVU_LIBFUZZER=ON -DDAVU_BUILD_BENCH=OFF >/dev/null
cmake --build "$OUT/cmake" -j "${JOBS:-2}" --target pdfraw_fuzzer
cp "$OUT/cmake/tools/fuzz/pdfraw_fuzzer" "$OUT/pdfraw_fuzzer"
cp -n tests/pdfraw/corpus/* tests/platform/damaged/*.pdf "$OUT/corpus/" 2>/dev/null || true
for seed in ${SEEDS:-}; do
  if [[ -d $seed ]]; then cp -n "$seed"/*.pdf "$OUT/corpus/" 2>/dev/null || true; else cp -n "$seed" "$OUT/corpus/"; fi
done
exec "$OUT/pdfraw_fuzzer" "$OUT/corpus" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$OUT/crashes/" -print_final_stats=1 "$@"
