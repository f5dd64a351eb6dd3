#!/usr/bin/env bash
# Builds the PDF writer fuzzer with clang (libFuzzer, ASan, UBSan) outside the
# normal build and runs it on a copy of the seed corpus: the damaged-file
# fixtures, the raw reader's corpus, the test suite's small PDFs and
# encrypted copies of one of them made with qpdf.
#   tools/fuzz-pdfwrite.sh [seconds] [extra libFuzzer flags...]
# It runs in fork mode and goes on after a failure, so that one run collects
# every kind it meets (and seeds that still fail do not stop it); -fork=2
# runs two workers, -fork=0 one plain process that stops at the first.
# Failing inputs land in build/fuzz-pdfwrite/crashes/, listed at the end
# with what each one broke; a broken invariant reads "pdfwrite invariant
# broken: ..." and aborts.
# Our sources are instrumented; MuPDF is Debian's archive as the normal build
# links it, so only its heap use (frees, leaks) is checked, not its reads and
# writes.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-600}
shift || true
OUT=build/fuzz-pdfwrite
mkdir -p "$OUT/obj" "$OUT/corpus" "$OUT/crashes" "$OUT/tmp"
CXX=${CXX:-clang++-14}
JOBS=${JOBS:-2}
QT_FLAGS=$(pkg-config --cflags Qt6Core Qt6Gui)
QT_LIBS=$(pkg-config --libs Qt6Core Qt6Gui)
MUPDF_LIBS="/usr/lib/libmupdf.a /usr/lib/libmupdf-third.a $(pkg-config --libs harfbuzz freetype2 libopenjp2 libjpeg) -ljbig2dec -lgumbo -lmujs -lz -lm"
SOURCES=(
  src/platform/pdf/*.cpp
  src/platform/core/Allocator.cpp src/platform/core/Log.cpp src/platform/core/Paths.cpp
  src/platform/core/Paths_Temporary.cpp src/platform/core/SaveLeftovers.cpp src/platform/core/FileCreation.cpp
  tests/support/PdfFixtureBuilder.cpp
  tools/fuzz/pdfwrite_fuzzer.cpp
)
# shellcheck disable=SC2054,SC2206 # a sanitizer list, and Qt's flags split on purpose
FLAGS=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -include cstddef -Isrc -Itests $QT_FLAGS)

# One object per source, rebuilt when its source or any header is newer.
newest_header=$(find src/platform/pdf src/platform/core tests/support -name '*.h' -printf '%T@\n' | sort -n | tail -1)
stale=()
for src in "${SOURCES[@]}"; do
  obj="$OUT/obj/$(echo "$src" | tr / _).o"
  if [[ ! -f $obj || $src -nt $obj ]] || (( $(stat -c %Y "$obj") < ${newest_header%.*} )); then
    stale+=("$src")
  fi
done
running=0
for src in "${stale[@]}"; do
  echo "compiling $src"
  "$CXX" "${FLAGS[@]}" -c "$src" -o "$OUT/obj/$(echo "$src" | tr / _).o" &
  if ((++running >= JOBS)); then wait -n; running=$((running - 1)); fi
done
while ((running > 0)); do wait -n; running=$((running - 1)); done
OBJECTS=()
for src in "${SOURCES[@]}"; do OBJECTS+=("$OUT/obj/$(echo "$src" | tr / _).o"); done
# shellcheck disable=SC2086
"$CXX" -fsanitize=fuzzer,address,undefined "${OBJECTS[@]}" -o "$OUT/pdfwrite_fuzzer" $QT_LIBS $MUPDF_LIBS

cp -n tests/platform/damaged/*.pdf tests/pdfraw/corpus/*.pdf "$OUT/corpus/" 2>/dev/null || true
DAVU_FUZZ_WRITE_SEEDS="$OUT/corpus" "$OUT/pdfwrite_fuzzer"
if command -v qpdf >/dev/null && [[ ! -f $OUT/corpus/encrypted-aes256.pdf ]]; then
  qpdf --encrypt "" owner 256 -- "$OUT/corpus/three-pages.pdf" "$OUT/corpus/encrypted-aes256.pdf" || true
  qpdf --allow-weak-crypto --encrypt "" owner 128 --use-aes=n -- "$OUT/corpus/rich.pdf" \
    "$OUT/corpus/encrypted-rc4.pdf" || true
fi

# Writes go to a folder of the run's own, emptied first: workers that abort
# leave their temporary folders behind.
rm -rf "$OUT/tmp"
mkdir -p "$OUT/tmp"
export TMPDIR=$PWD/$OUT/tmp
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
started=$(date +%s)
status=0
"$OUT/pdfwrite_fuzzer" "$OUT/corpus" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$OUT/crashes/" -print_final_stats=1 \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "$@" || status=$?
# Each new failing input once more, alone, for what it broke.
for artifact in "$OUT"/crashes/*; do
  if [[ ! -f $artifact ]] || (( $(stat -c %Y "$artifact") < started )); then continue; fi
  reason=$("$OUT/pdfwrite_fuzzer" -runs=1 "$artifact" 2>&1 | grep -m1 -E \
    'invariant broken|ERROR: (AddressSanitizer|LeakSanitizer)|runtime error|deadly signal|timeout|out-of-memory' || true)
  echo "$artifact: ${reason:-passes when run alone}"
done
exit "$status"
