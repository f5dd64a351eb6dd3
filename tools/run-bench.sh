#!/usr/bin/env bash
# Runs every benchmark executable in the build tree, one after another.
set -euo pipefail
build=${1:-build}
found=0
while IFS= read -r b; do
  found=1
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b"
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
if [[ $found == 0 ]]; then
  echo "no benchmarks in $build/bench" >&2
  exit 1
fi
