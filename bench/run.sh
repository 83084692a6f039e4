#!/usr/bin/env bash
# Runs every benchmark; each prints its figures beside a standard tool's on the same input.
set -euo pipefail
dir="$(cd "$(dirname "$0")" && pwd)"
for b in "$dir"/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b"
done
