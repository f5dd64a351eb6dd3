#!/bin/sh
# Lists the sources of the platform's core, the PDF layer and the engines
# that the one-shot page tools' program links, for DAVU_HEADLESS_SOURCES in
# src/CMakeLists.txt. Run from the source tree with the folder of a build
# configured with -DDAVU_UNITY_SOURCES=OFF (so each file is a member of its
# own); relinks the programs with the linker's trace into a scratch file.
set -eu
build=$1
src=$(pwd)/src
out=$(mktemp)
trap 'rm -f "$out" "$out.bin"' EXIT
cd "$build"
ninja bench/doctools/bench_page_tools tests/headless_page_tools >/dev/null
for program in bench/doctools/bench_page_tools tests/headless_page_tools; do
    cmd=$(ninja -t commands "$program" | tail -n 1 | sed "s#^: && ##; s# && :\$##; s#-o $program#-o $out.bin -Wl,--trace#")
    eval "$cmd" >>"$out"
done
if grep -q '_unity/batch_' "$out" || grep -q 'batch_[0-9]*\.cpp\.o)' "$out"; then
    echo "$build compiles the libraries in batches: configure it with -DDAVU_UNITY_SOURCES=OFF" >&2
    exit 1
fi
grep -E 'libdavu_(platform_core|platform_pdf|doctools)\.a\(' "$out" | sed -E 's/.*\((.*)\.o\)$/\1/' | sort -u |
    while read -r member; do
        (cd "$src" && find platform/core platform/pdf doctools -name "$member")
    done | sort
