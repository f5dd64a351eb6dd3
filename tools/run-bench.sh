#!/usr/bin/env bash
# Runs every benchmark executable in the build tree, one after another.
# bench_launch times whole programs on an X server of its own against the
# readers people use on Linux; those readers (and xdotool, which types the
# Page Downs) are installed here for the benchmarks only, never for tests,
# as are GNU time, which reports the peak memory of the programs compared,
# the real documents the tool rows run on (the R manuals, typeset by pdfTeX)
# and groff, which typesets manual pages for them.
set -euo pipefail
build=${1:-build}
readers=(evince zathura zathura-pdf-poppler qpdfview xdotool xvfb dbus time r-doc-pdf groff)
missing=()
for p in "${readers[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) == 0 ]]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "not installed (bench_launch leaves them out): ${missing[*]}" >&2
  fi
fi
found=0
while IFS= read -r b; do
  found=1
  echo "== $(basename "$b")"
  if [[ $(basename "$b") == bench_launch ]]; then
    "$b"  # starts its own Xvfb
  else
    QT_QPA_PLATFORM=offscreen "$b"
  fi
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
if [[ $found == 0 ]]; then
  echo "no benchmarks in $build/bench" >&2
  exit 1
fi
