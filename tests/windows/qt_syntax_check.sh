#!/usr/bin/env bash
# Compiles the program's Qt-side sources for Windows with -fsyntax-only against Debian's Qt
# headers (Qt 6 for Windows is not packaged; the headers differ only in their configuration)
# and compares the errors and warnings with qt_syntax_known_errors.txt. A diagnostic not in that
# list fails; a listed one that no longer shows is reported, so that its line can go.
#   qt_syntax_check.sh WINDOWS_BUILD_DIR
# The Qt-side sources are the program's sources that the Windows build (compile_commands.json)
# does not compile, less those that only a Linux build compiles (linux_only_sources.txt).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
known="$root/tests/windows/qt_syntax_known_errors.txt"
linux_only="$root/tests/windows/linux_only_sources.txt"
cxx=${KULMO_WINDOWS_CXX:-x86_64-w64-mingw32-g++-posix}
qt=$(pkg-config --variable=includedir Qt6Core)

# UNICODE and _UNICODE as Qt's CMake package sets them for every target on Windows.
flags=(-fsyntax-only -std=c++20 -Wall -Wextra -DUNICODE -D_UNICODE -fno-diagnostics-show-caret
       -fdiagnostics-color=never -I"$root" -isystem "$qt")
for module in QtCore QtGui QtWidgets QtPrintSupport QtSvg QtDBus; do
  flags+=(-isystem "$qt/$module")
done

cd "$root"
dirs=(app find hebrew help platform print util)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t all < <(git ls-files "${dirs[@]/%//*.cpp}")
else
  mapfile -t all < <(find "${dirs[@]}" -name '*.cpp' | sort)
fi
mapfile -t compiled < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json")
mapfile -t skipped < <(grep -v -e '^#' -e '^[[:space:]]*$' "$linux_only" || true)
for f in "${skipped[@]}"; do compiled+=("$root/$f"); done
[ ${#compiled[@]} -gt 0 ] || { echo "no sources in $build/compile_commands.json" >&2; exit 1; }
sources=()
for f in "${all[@]}"; do
  [[ " ${compiled[*]} " == *" $root/$f "* ]] || sources+=("$f")
done

work=$(mktemp -d "$build/qt-syntax.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One line per diagnostic: the source compiled | the file, its kind and message, without line
# numbers, which move with every edit above them.
Check() {
  local src=$1 log="$work/${1//\//_}.log" status=0
  if LC_ALL=C "$cxx" "${flags[@]}" "$src" >"$log" 2>&1; then :; else status=$?; fi
  sed -n -E "s#^(\./|$root/)?([^: ]+):[0-9]+:[0-9]+: (fatal error|error|warning): #$src | \2: \3: #p" \
    "$log" >"$log.found"
  if [ "$status" -ne 0 ] && [ ! -s "$log.found" ]; then
    echo "$src | the compiler failed (exit $status)" >"$log.found"
  fi
}
limit=$(nproc)
for src in "${sources[@]}"; do
  Check "$src" &
  while [ "$(jobs -rp | wc -l)" -ge "$limit" ]; do wait -n; done
done
wait

cat "$work"/*.found 2>/dev/null | LC_ALL=C sort >"$work/found" || true
{ grep -v -e '^#' -e '^[[:space:]]*$' "$known" || true; } | LC_ALL=C sort >"$work/known"
LC_ALL=C comm -23 "$work/found" "$work/known" >"$work/new"
LC_ALL=C comm -13 "$work/found" "$work/known" >"$work/gone"
LC_ALL=C comm -12 "$work/found" "$work/known" >"$work/still"

echo "Qt-side sources compiled for Windows with -fsyntax-only: ${#sources[@]}"
if [ -s "$work/still" ]; then
  echo "Known errors, listed in ${known#"$root/"} until they are fixed:"
  sed 's/^/  /' "$work/still"
fi
if [ -s "$work/gone" ]; then
  echo "Listed errors that no longer show: remove their lines from ${known#"$root/"}:"
  sed 's/^/  /' "$work/gone"
fi
if [ -s "$work/new" ]; then
  echo "NEW errors or warnings:"
  sed 's/^/  /' "$work/new"
  for src in $(cut -d' ' -f1 "$work/new" | sort -u); do
    echo "--- $src"
    cat "$work/${src//\//_}.log"
  done
  exit 1
fi
echo "No new errors."
