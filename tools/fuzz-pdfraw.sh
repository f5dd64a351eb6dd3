#!/usr/bin/env bash
# Builds the raw PDF fuzzer with clang (libFuzzer, ASan, UBSan) outside the
# normal build and runs it on a copy of the seed corpus.
#   tools/fuzz-pdfraw.sh [seconds] [extra libFuzzer flags...]
# Crashing inputs land in build/fuzz-pdfraw/crashes/; copy them into
# tests/pdfraw/corpus/ so the test run replays them.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-600}
shift || true
OUT=build/fuzz-pdfraw
mkdir -p "$OUT/corpus" "$OUT/crashes"
CXX=${CXX:-clang++-14}
QT_FLAGS=$(pkg-config --cflags Qt6Core Qt6Gui)
QT_LIBS=$(pkg-config --libs Qt6Core Qt6Gui)
SOURCES=(
  src/pdfraw/PDFRawError.cpp src/pdfraw/PDFRawObject.cpp src/pdfraw/PDFRawLexer.cpp
  src/pdfraw/PDFRawFile.cpp src/pdfraw/PDFRawFileParse.cpp src/pdfraw/ContentOperation.cpp
  src/pdfraw/FlateEncoder.cpp src/pdfraw/PDFIncrementalWriter.cpp src/platform/core/Deflate.cpp
  tools/fuzz/pdfraw_fuzzer.cpp
)
"$CXX" -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -include cstddef -Isrc -Itests $QT_FLAGS "${SOURCES[@]}" -o "$OUT/pdfraw_fuzzer" $QT_LIBS -lz
cp -n tests/pdfraw/corpus/* "$OUT/corpus/" 2>/dev/null || true
exec "$OUT/pdfraw_fuzzer" "$OUT/corpus" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$OUT/crashes/" -print_final_stats=1 "$@"
