#!/usr/bin/env bash
# Builds the PDF writer fuzzer with clang (libFuzzer, ASan, UBSan) and runs
# it on a copy of the seed corpus: the damaged-file
# fixtures, the raw reader's corpus, the test suite's small PDFs,
# encrypted copies of one of them made with qpdf, and the PDFs named in
# SEEDS (files or folders, space-separated: damaged files kept elsewhere).
#   [SEEDS="..."] tools/fuzz-pdfwrite.sh [seconds] [extra libFuzzer flags...]
# Seeds longer than -max_len are cut there while fuzzing; each one is
# first run once whole.
# It runs in fork mode and goes on after a failure, so that one run collects
# every kind it meets (and seeds that still fail do not stop it); -fork=2
# runs two workers, -fork=0 one plain process that stops at the first.
# Failing inputs land in build/fuzz-pdfwrite/crashes/, listed at the end
# with what each one broke; a broken invariant reads "pdfwrite invariant
# broken: ..." and aborts.
# It builds the fuzzer target of the normal build (tools/fuzz) in a build
# folder of its own, configured with clang, libFuzzer and the sanitizers.
# Our sources are instrumented; MuPDF is Debian's archive as the normal build
# links it, so only its heap use (frees, leaks) is checked, not its reads and
# writes.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-600}
shift || true
OUT=build/fuzz-pdfwrite
mkdir -p "$OUT/corpus" "$OUT/crashes" "$OUT/tmp"
CC=${CC:-clang-14}
CXX=${CXX:-clang++-14}
JOBS=${JOBS:-2}
SANITIZE="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$OUT/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$CC" \
  -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_FLAGS="$SANITIZE" -DCMAKE_CXX_FLAGS="$SANITIZE" \
  -DDAVU_LIBFUZZER=ON -DDAVU_BUILD_BENCH=OFF >/dev/null
cmake --build "$OUT/cmake" -j "$JOBS" --target pdfwrite_fuzzer
cp "$OUT/cmake/tools/fuzz/pdfwrite_fuzzer" "$OUT/pdfwrite_fuzzer"

cp -n tests/platform/damaged/*.pdf tests/pdfraw/corpus/*.pdf "$OUT/corpus/" 2>/dev/null || true
for seed in ${SEEDS:-}; do
  if [[ -d $seed ]]; then cp -n "$seed"/*.pdf "$OUT/corpus/" 2>/dev/null || true; else cp -n "$seed" "$OUT/corpus/"; fi
done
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
# The seeds once whole, each alone: a failure there is reported below.
for seed in "$OUT"/corpus/*; do
  if ! "$OUT/pdfwrite_fuzzer" -runs=1 -timeout=120 -rss_limit_mb=4096 "$seed" >"$OUT/tmp/seed.log" 2>&1; then
    cp "$seed" "$OUT/crashes/seed-$(basename "$seed")"
  fi
done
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
