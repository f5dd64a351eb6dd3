#!/usr/bin/env bash
# The editor's writes over damaged files under ASan, LSan and UBSan: Save
# with an annotation added, Save again, Save a Copy and Repair of each file
# (tools/fuzz/damaged_ops.cpp), in the sanitizer build folder
# tools/fuzz-pdfwrite.sh configures.
#   tools/asan-damaged-ops.sh [file or folder of PDFs...]
# Without arguments it takes the damaged-file fixtures. One line per file;
# a file the sanitizers report on gets its report in
# build/fuzz-pdfwrite/ops/<name>.log and is listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=build/fuzz-pdfwrite
CC=${CC:-clang-14}
CXX=${CXX:-clang++-14}
SANITIZE="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$OUT/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$CC" \
  -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_FLAGS="$SANITIZE" -DCMAKE_CXX_FLAGS="$SANITIZE" \
  -DDAVU_LIBFUZZER=ON -DDAVU_BUILD_BENCH=OFF >/dev/null
cmake --build "$OUT/cmake" -j "${JOBS:-2}" --target damaged_ops
mkdir -p "$OUT/ops"
inputs=()
for named in "${@:-tests/platform/damaged}"; do
  if [[ -d $named ]]; then inputs+=("$named"/*.pdf); else inputs+=("$named"); fi
done
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# A scratch home: the writes' sidecars and settings stay out of the user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
faulty=()
for input in "${inputs[@]}"; do
  log=$OUT/ops/$(basename "$input").log
  if "$OUT/cmake/tools/fuzz/damaged_ops" "$scratch/work" "$input" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
  else
    echo "$(basename "$input"): sanitizer report or crash, see $log"
    faulty+=("$input")
  fi
done
echo "${#inputs[@]} files, ${#faulty[@]} with a report"
(( ${#faulty[@]} == 0 ))
