#include "platform/memo.h"

#include <algorithm>
#include <limits>

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include "platform/errors.h"
#include "platform/linelist.h"
#include "platform/memo_edit.h"
#include "platform/textcodec.h"

namespace platform {

Memo::Memo(QWidget* parent) : QWidget(parent), edit_(new MemoEdit(*this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  setFocusProxy(edit_);
  setSizePolicy(edit_->sizePolicy());
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // From the start every line is drawn in the editor's direction, not in that of its first letter.
  ApplyTextOption();
  SetScrollBars(true, true);
  edit_->setTabChangesFocus(false);
  edit_->setUndoRedoEnabled(true);
  connect(edit_->document(), &QTextDocument::contentsChange, this, &Memo::ApplyChange);
  connect(edit_, &QPlainTextEdit::textChanged, this, &Memo::Changed);
}

// The text area goes first, while what its events and signals reach is whole.
Memo::~Memo() { delete edit_; }

void Memo::CheckCapacity(qsizetype newLength) const {
  if (newLength > capacity_) throw CapacityError("The text is larger than the editor can hold.");
}

qsizetype Memo::HeldLength(const QString& text) { return text.size() + text.count(u'\n'); }

qsizetype Memo::Room() const { return capacity_ - (TextLength() - SelLength()); }

qsizetype Memo::TextLength() const {
  const QTextDocument* doc = edit_->document();
  // characterCount counts each block's separator, the last one included.
  return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

void Memo::Clear() { edit_->setPlainText(QString()); }

QString Memo::ShownText() const {
  QString text = edit_->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

int Memo::OffsetOfPosition(int position) const {
  const QTextDocument* doc = edit_->document();
  const QTextBlock block = doc->findBlock(position);
  return position + (block.isValid() ? block.blockNumber() : doc->blockCount() - 1);
}

int Memo::PositionOfOffset(int offset) const {
  const QTextDocument* doc = edit_->document();
  if (offset <= 0) return 0;
  // Last block whose first byte offset (position + block number) is <= offset.
  int lo = 0, hi = doc->blockCount() - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    const QTextBlock b = doc->findBlockByNumber(mid);
    if (b.position() + mid <= offset)
      lo = mid;
    else
      hi = mid - 1;
  }
  const QTextBlock block = doc->findBlockByNumber(lo);
  const int inLine = std::min(offset - (block.position() + lo), block.length() - 1);
  return block.position() + inLine;
}

// ---------------------------------------------------------------------------------------------
// Lines of the text

int Memo::LineOfOffset(int offset) const {
  return edit_->document()->findBlock(PositionOfOffset(offset)).blockNumber();
}

Memo::LineSpan Memo::LineBounds(int line) const {
  const QTextBlock block = edit_->document()->findBlockByNumber(line);
  if (!block.isValid()) return {static_cast<int>(TextLength()), 0, 0};
  const int start = block.position() + block.blockNumber();
  return {start, block.length() - 1, block.next().isValid() ? 2 : 0};
}

QByteArray Memo::LineBytes(int line) const {
  const QTextBlock block = edit_->document()->findBlockByNumber(line);
  return block.isValid() ? EncodeText(block.text()) : QByteArray();
}

// ---------------------------------------------------------------------------------------------
// Selection

namespace {

// start + length without overflow; a negative length counts as 0.
int ClampedEnd(int start, int length) {
  const qint64 end = qint64{start} + std::max(length, 0);
  return static_cast<int>(std::min<qint64>(end, std::numeric_limits<int>::max()));
}

}  // namespace

int Memo::SelStart() const { return OffsetOfPosition(edit_->textCursor().selectionStart()); }

int Memo::SelLength() const {
  const QTextCursor c = edit_->textCursor();
  return OffsetOfPosition(c.selectionEnd()) - OffsetOfPosition(c.selectionStart());
}

void Memo::SetSelection(int start, int length) {
  QTextCursor c = edit_->textCursor();
  const int from = PositionOfOffset(start);
  c.setPosition(from);
  c.setPosition(PositionOfOffset(ClampedEnd(OffsetOfPosition(from), length)),
                QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
  edit_->ensureCursorVisible();
}

QByteArray Memo::SelText() const { return EncodeText(edit_->textCursor().selectedText()); }

void Memo::ReplaceSelection(const QByteArray& bytes, bool canUndo) {
  const QString text = DecodeText(bytes);
  CheckCapacity(TextLength() - SelLength() + HeldLength(text));
  QTextCursor c = edit_->textCursor();
  if (canUndo) {
    c.insertText(text);
  } else {
    edit_->document()->setUndoRedoEnabled(false);  // also clears the history
    c.insertText(text);
    edit_->document()->setUndoRedoEnabled(true);
  }
  edit_->setTextCursor(c);
}

void Memo::ScrollToCaret() { edit_->ensureCursorVisible(); }

// ---------------------------------------------------------------------------------------------
// The line list

namespace {

// Calls `fn(text)` for each displayed line, at most maxCount of them (all when negative).
template <typename Fn>
void ForEachLine(const QPlainTextEdit& edit, int maxCount, Fn fn) {
  const QTextDocument* doc = edit.document();
  const bool wrap = edit.lineWrapMode() != QPlainTextEdit::NoWrap;
  int count = 0;
  const QTextBlock last = doc->lastBlock();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (maxCount >= 0 && count >= maxCount) return;
    const QString text = b.text();
    if (b == last && text.isEmpty()) return;  // nothing after the final line break
    QTextLayout* layout = wrap ? b.layout() : nullptr;
    if (layout) {
      doc->documentLayout()->blockBoundingRect(b);  // lays the block out if it is not yet
      if (layout->lineCount() <= 1) layout = nullptr;
    }
    if (!layout) {
      fn(text);
      ++count;
      continue;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
      if (maxCount >= 0 && count >= maxCount) return;
      const QTextLine line = layout->lineAt(i);
      fn(text.mid(line.textStart(), line.textLength()));
      ++count;
    }
  }
}

}  // namespace

QList<QByteArray> Memo::Lines(int maxCount) const {
  QList<QByteArray> lines;
  ForEachLine(*edit_, maxCount, [&lines](const QString& text) { lines.append(EncodeText(text)); });
  return lines;
}

void Memo::CopyLinesTo(LineList& list) const {
  if (!WordWrap()) {
    QByteArray text = Text();
    if (!text.isEmpty() && !text.endsWith("\r\n")) text.append("\r\n", 2);
    list.SetText(text);
  } else {
    list.Assign(Lines());
  }
}

// ---------------------------------------------------------------------------------------------
// Undo, read-only, clipboard

bool Memo::CanUndo() const { return edit_->document()->isUndoAvailable(); }
void Memo::Undo() { edit_->undo(); }
void Memo::Redo() { edit_->redo(); }
bool Memo::ReadOnly() const { return edit_->isReadOnly(); }
void Memo::SetReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

void Memo::CutToClipboard() { edit_->cut(); }
void Memo::CopyToClipboard() { edit_->copy(); }
void Memo::PasteFromClipboard() { edit_->paste(); }

void Memo::SelectAll() {
  edit_->selectAll();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->supportsSelection() && edit_->textCursor().hasSelection())
    clipboard->setMimeData(edit_->createMimeDataFromSelection(), QClipboard::Selection);
}

void Memo::ClearSelection() {
  QTextCursor c = edit_->textCursor();
  if (c.hasSelection()) {
    c.removeSelectedText();
    edit_->setTextCursor(c);
  }
}

// ---------------------------------------------------------------------------------------------
// Wrap and scroll bars

bool Memo::WordWrap() const { return edit_->lineWrapMode() != QPlainTextEdit::NoWrap; }

void Memo::SetWordWrap(bool wrap) {
  edit_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  edit_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool Memo::HorizontalScrollBar() const {
  return edit_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

bool Memo::VerticalScrollBar() const {
  return edit_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void Memo::SetScrollBars(bool horizontal, bool vertical) {
  edit_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int Memo::ScrollMaximum() const { return edit_->verticalScrollBar()->maximum(); }
void Memo::ScrollTo(int position) { edit_->verticalScrollBar()->setValue(position); }

void Memo::LengthenScrollRange(qsizetype moreLines) {
  // Laid out now, no later layout of these lines sets the range again.
  const QTextDocument* doc = edit_->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    doc->documentLayout()->blockBoundingRect(b);
  QScrollBar* bar = edit_->verticalScrollBar();
  bar->setMaximum(
      bar->maximum() +
      int(std::min<qsizetype>(moreLines, std::numeric_limits<int>::max() - bar->maximum())));
}

// ---------------------------------------------------------------------------------------------
// Font and colour

void Memo::SetPitch(FontPitch pitch) {
  pitch_ = pitch;
  edit_->document()->setDefaultFont(DisplayFont());
}

QFont Memo::DisplayFont() const {
  QFont f = font();
  if (f.family().compare(QLatin1String("System"), Qt::CaseInsensitive) != 0) return f;
  const bool variable = pitch_ == FontPitch::Variable;
  f.setFamilies(variable ? QStringList{QStringLiteral("Miriam CLM"), QStringLiteral("DejaVu Sans")}
                         : QStringList{QStringLiteral("Miriam Mono CLM"),
                                       QStringLiteral("DejaVu Sans Mono")});
  f.setFixedPitch(!variable);
  f.setStyleHint(variable ? QFont::SansSerif : QFont::TypeWriter);
  return f;
}

QFont Memo::DrawFont() const { return edit_->document()->defaultFont(); }

QColor Memo::TextColor() const { return edit_->palette().color(QPalette::Text); }

void Memo::SetTextColor(const QColor& color) {
  QPalette p = edit_->palette();
  p.setColor(QPalette::Text, color);
  edit_->setPalette(p);
}

// ---------------------------------------------------------------------------------------------
// Direction

void Memo::ApplyTextOption() {
  QTextDocument* doc = edit_->document();
  QTextOption option = doc->defaultTextOption();
  option.setTextDirection(rtlReading_ ? Qt::RightToLeft : Qt::LeftToRight);
  // Qt would mirror a plain left or right alignment in a right-to-left paragraph.
  option.setAlignment(Qt::AlignAbsolute | (rightAligned_ ? Qt::AlignRight : Qt::AlignLeft));
  doc->setDefaultTextOption(option);
  edit_->viewport()->update();
}

void Memo::SetRightAligned(bool right) {
  if (right == rightAligned_) return;
  rightAligned_ = right;
  ApplyTextOption();
}

void Memo::SetRightToLeftReading(bool rtl) {
  if (rtl == rtlReading_) return;
  rtlReading_ = rtl;
  ApplyTextOption();
}

// ---------------------------------------------------------------------------------------------
// The text area

int Memo::ClientWidth() const { return edit_->viewport()->width(); }
int Memo::ClientHeight() const { return edit_->viewport()->height(); }
QRect Memo::CaretRect() const { return edit_->cursorRect(); }

QRect Memo::OffsetRect(int offset) const {
  QTextCursor c(edit_->document());
  c.setPosition(PositionOfOffset(offset));
  return edit_->cursorRect(c);
}

int Memo::OffsetAt(QPoint point) const {
  return OffsetOfPosition(edit_->cursorForPosition(point).position());
}

void Memo::SetCaretShown(bool shown) {
  if (shown == caretShown_) return;
  if (!shown) caretWidth_ = edit_->cursorWidth();
  caretShown_ = shown;
  edit_->setCursorWidth(shown ? caretWidth_ : 0);
}

void Memo::RepaintTextArea() { edit_->viewport()->repaint(); }
void Memo::UpdateTextArea() { edit_->viewport()->update(); }
QPixmap Memo::GrabTextArea() { return edit_->viewport()->grab(); }

void Memo::SetAccessibleName(const QString& name) {
  setAccessibleName(name);
  edit_->setAccessibleName(name);
}

}  // namespace platform
