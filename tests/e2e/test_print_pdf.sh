# Ctrl+P on a Hebrew document, Enter in the print dialog: with no printer installed the dialog
# offers its PDF printer writing beside the document (its name with ".pdf"). The PDF bears the
# document's path as its title; every line ends at the same right edge and reads right to left
# (the first letter rightmost). Started with /E the same document prints flush left. Esc in the
# progress window of a long job abandons it: no PDF is left, and the editor goes on.
source "$(dirname "$0")/lib.sh" "$@"
for tool in pdftotext python3; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
done

doc="$E2E_WORK/notes.txt"
pdf="$E2E_WORK/notes.pdf"
# "שלום עולם", "short", "אב" in Windows-1255.
printf '\xf9\xec\xe5\xed \xf2\xe5\xec\xed\r\nshort\r\n\xe0\xe1\r\n' >"$doc"

# Prints the document with the given options and leaves the PDF's word boxes in words.html.
print_document() {
  rm -f "$pdf"
  e2e_start "$@" "$doc"
  e2e_wait_window "$doc"
  e2e_focus
  e2e_key ctrl+p
  e2e_wait_window הדפסה
  e2e_key Return
  local waited=0
  until [ -s "$pdf" ] && pdftotext -bbox "$pdf" "$E2E_DIR/words.html" 2>/dev/null; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || e2e_fail "no PDF at $pdf within ${E2E_TIMEOUT} s"
    sleep 0.1
    waited=$((waited + 1))
  done
  wait_progress_gone
  e2e_focus "$(xdotool search --onlyvisible --name "$(e2e_regex_quote "$doc")" | head -n 1)"
  e2e_key ctrl+q
  e2e_wait_exit 0
}

# Waits until the progress window of a job is gone.
wait_progress_gone() {
  local waited=0
  while xdotool search --onlyvisible --name "$(e2e_regex_quote מדפיס)" >/dev/null 2>&1; do
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || e2e_fail "the progress window stays$(e2e_describe_windows)"
    sleep 0.1
    waited=$((waited + 1))
  done
}

# Checks the word boxes: "right" or "left" flush, and the title.
check_lines() {
  python3 - "$E2E_DIR/words.html" "$1" "$doc" <<'PY' || e2e_fail "the printed lines are not as expected (see above)"
import re, sys
html, side, title = sys.argv[1], sys.argv[2], sys.argv[3]
text = open(html, encoding="utf-8").read()
if f"<title>{title}</title>" not in text:
    sys.exit(f"the PDF's title is not {title}")
width = float(re.search(r'<page width="([\d.]+)"', text).group(1))
lines = {}
for x0, y0, x1, word in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>', text):
    lines.setdefault(round(float(y0), 1), []).append((float(x0), float(x1), word))
rows = [lines[y] for y in sorted(lines)]
if len(rows) != 3:
    sys.exit(f"{len(rows)} printed lines, expected 3: {rows}")
if side == "right":
    edges = [max(x1 for _, x1, _ in row) for row in rows]
    if max(edges) - min(edges) > 0.5 or edges[0] < width - 40:
        sys.exit(f"right ends {edges} are not one edge near {width}")
    first = max(rows[0], key=lambda w: w[1])[2]
    if not first.startswith("ש"):
        sys.exit(f"the rightmost letter of the first line is {first}, expected ש")
else:
    edges = [min(x0 for x0, _, _ in row) for row in rows]
    if max(edges) - min(edges) > 0.5 or edges[0] > 40:
        sys.exit(f"left ends {edges} are not one edge near 0")
PY
}

print_document
check_lines right
print_document /E
check_lines left

# A job of thousands of pages, abandoned with Esc in its progress window.
mkdir "$E2E_WORK/long"
long="$E2E_WORK/long/long.txt"
seq 1 300000 | sed 's/$/\r/' >"$long"
e2e_start "$long"
e2e_wait_window "$long"
e2e_focus
e2e_key ctrl+p
e2e_wait_window הדפסה
e2e_key Return
e2e_wait_window מדפיס
e2e_focus
e2e_key Escape
wait_progress_gone
e2e_expect_only_files "$E2E_WORK/long" long.txt
e2e_running || e2e_fail "the editor ended with the job"
e2e_focus "$(xdotool search --onlyvisible --name "$(e2e_regex_quote "$long")" | head -n 1)"
e2e_key ctrl+q
e2e_wait_exit 0
