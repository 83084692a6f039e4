# A manual page renders without a warning, as man shows it in a UTF-8 terminal and as groff
# typesets it, and its name line comes out.
#   bash check_man.sh PAGE
set -euo pipefail
page=${1:?usage: bash $0 PAGE}
[ -f "$page" ] || { echo "FAIL: $page does not exist" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8 MANWIDTH=80
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

man -l --warnings "$page" >"$out/page" 2>"$out/man.err" || { cat "$out/man.err" >&2; echo "FAIL: man -l failed" >&2; exit 1; }
groff -ww -z -man -Tutf8 -K utf8 "$page" 2>"$out/groff.err" || { cat "$out/groff.err" >&2; echo "FAIL: groff failed" >&2; exit 1; }
for tool in man groff; do
  if [ -s "$out/$tool.err" ]; then
    cat "$out/$tool.err" >&2
    echo "FAIL: $tool warns about $page" >&2
    exit 1
  fi
done
grep -q '^ *kulmo - ' "$out/page" || { cat "$out/page" >&2; echo "FAIL: no name line in $page" >&2; exit 1; }
