/*
 * Keeps a print job's calls in memory in place of printing. State set by one call is stamped on
 * later ones: each TextOut entry carries the current page and the last alignment that was
 * accepted.
 */
#include "tests/support/recording_surface.h"

#include "platform/errors.h"

namespace testing_support {

void RecordingSurface::BeginDoc(const QString& t) {
  if (failBegin) throw platform::PrintError("no printer");
  title = t;
  calls << QStringLiteral("begin");
  pages = 1;
}

void RecordingSurface::NewPage() {
  calls << QStringLiteral("page");
  ++pages;
  // Runs after the count has gone up, so the callback sees the new page's number.
  if (onNewPage) onNewPage(pages);
}

void RecordingSurface::EndDoc() { calls << QStringLiteral("end"); }
void RecordingSurface::Abort() { calls << QStringLiteral("abort"); }

void RecordingSurface::SetFont(const QFont& f, const QColor& c) {
  font = f;
  color = c;
}

QSize RecordingSurface::TextExtent(const QString& text) {
  measured << text;
  // Ten units per UTF-16 unit, whatever the font: "abc" is 30 wide.
  return {int(text.size()) * 10, lineHeight};
}

bool RecordingSurface::SetTextAlign(platform::TextAlign align) {
  if (alignFails) return false;  // as a printer, the alignment it had stays
  align_ = align;
  return true;
}

void RecordingSurface::TextOut(int x, int y, const QString& text) {
  // The number of lines drawn so far is this call's number; the default -1 matches none.
  if (failTextOutAt == outs.size()) throw platform::PrintError("paper jam");
  outs.append({pages, x, y, align_, text});
}

}  // namespace testing_support
