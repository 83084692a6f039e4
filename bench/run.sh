#!/usr/bin/env bash
# Runs the benchmarks; each prints its figures beside a standard tool's on the same input.
#
#   bash run.sh [NAME[:GROUP,...]]...
#
# With no name every benchmark runs; otherwise those named, e.g. `bench_cnvrt` or
# `bench_window:open,keys` (bench_window's groups alone). BENCH_WINDOW_ARGS adds arguments to
# bench_window (e.g. "--runs 1"). bench_window drives the built program's real window under a
# private Xvfb without a window manager; the others run on the offscreen platform. Every
# benchmark runs even when one fails; the status is 1 when any failed.
set -uo pipefail
dir="$(cd "$(dirname "$0")" && pwd)"
source "@PROJECT_SOURCE_DIR@/tests/support/xvfb.sh"

all=(@KULMO_BENCHMARKS@)
declare -A wanted=()
for arg in "$@"; do wanted[${arg%%:*}]=${arg#*:}; done
[ $# -gt 0 ] || for name in "${all[@]}"; do wanted[$name]=""; done
for name in "${!wanted[@]}"; do
  [[ " ${all[*]} " == *" $name "* ]] || { echo "No benchmark $name; there are: ${all[*]}" >&2; exit 2; }
done

failed=()
noted=0
for name in "${all[@]}"; do
  b="$dir/$name"
  [ -n "${wanted[$name]+set}" ] || continue
  echo "== $name"
  status=0
  if [ "$name" = bench_window ]; then
    args=(${BENCH_WINDOW_ARGS:-})
    groups=${wanted[$name]}
    [ -z "$groups" ] || [ "$groups" = "$name" ] || args+=(--only "$groups")
    work=$(mktemp -d "${TMPDIR:-/tmp}/kulmo-bench-x.XXXXXX")
    if xvfb_start "$work/xvfb.log" 20 7200; then
      "$b" "${args[@]}" || status=$?
      xvfb_stop
    else
      echo "$XVFB_ERROR" >&2
      status=1
    fi
    rm -rf "$work"
  else
    if [ "$noted" = 0 ]; then
      echo "Note: Debian's libbenchmark is a debug build and warns so below. That slows only the"
      echo "library's own loop: the code measured is this project's optimised build, and each"
      echo "figure is std::chrono's time around a whole run of the work (a document, thousands of"
      echo "edits or lookups) or a child process's wall time. bench_window does not use the"
      echo "library."
      noted=1
    fi
    QT_QPA_PLATFORM=offscreen "$b" || status=$?
  fi
  [ "$status" = 0 ] || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
