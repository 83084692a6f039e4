// The view's clipboard: copy, cut and paste, the primary selection, drags and drops, and the
// context menu. What it hands over is a snapshot of the text's pieces, decoded only when someone
// reads it.
#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "platform/codepage.h"
#include "platform/memo.h"
#include "platform/onthreads.h"
#include "platform/textview.h"

namespace platform {

namespace {

// The text of a snapshot of the table, made when another program or a paste asks for it: the
// characters for a paste here, UTF-8 straight from the bytes for another program.
class SnapshotData : public QMimeData {
 public:
  explicit SnapshotData(PieceTable::Snapshot snapshot) : snapshot_(std::move(snapshot)) {}

  QStringList formats() const override {
    return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
  }
  bool hasFormat(const QString& mime) const override { return IsText(mime); }

 protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    if (!IsText(mime)) return {};
    if (type.id() == QMetaType::QByteArray) return Utf8();
    if (!decoded_) {
      const std::string bytes = snapshot_.Bytes();
      text_ = QString(qsizetype(bytes.size()), Qt::Uninitialized);
      text_.truncate(
          qsizetype(codepage::DecodeHeld(bytes, reinterpret_cast<char16_t*>(text_.data()))));
      decoded_ = true;
    }
    return text_;
  }

 private:
  static bool IsText(const QString& mime) {
    return mime == QLatin1String("text/plain") || mime == QLatin1String("text/plain;charset=utf-8");
  }
  // Made anew for each request: a read by another program is rare and the bytes are large. A
  // large text is made in parts on several threads at once.
  QByteArray Utf8() const {
    std::vector<std::string_view> stretches;
    snapshot_.Read([&stretches](std::string_view s) { stretches.push_back(s); });
    const codepage::HeldUtf8 utf8(std::move(stretches),
                                  onthreads::PartsFor(std::size_t(snapshot_.Size()), kPerThread));
    const std::size_t parts = utf8.Parts();
    std::vector<std::size_t> starts(parts + 1, 0);
    onthreads::Run(parts, [&](std::size_t part) { starts[part + 1] = utf8.Size(part); });
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    QByteArray bytes(qsizetype(starts.back()), Qt::Uninitialized);
    char* const out = bytes.data();
    onthreads::Run(parts, [&](std::size_t part) {
      utf8.Write(part, out + starts[part], starts[part + 1] - starts[part]);
    });
    return bytes;
  }
  static constexpr std::size_t kPerThread = 4 << 20;
  PieceTable::Snapshot snapshot_;
  mutable QString text_;
  mutable bool decoded_ = false;
};

}  // namespace

using Offset = TextView::Offset;

// ---------------------------------------------------------------------------------------------
// Clipboard

QMimeData* TextView::SelectionData() const {
  return new SnapshotData(table_.TakeSnapshot(SelFrom(), SelTo()));
}

void TextView::Copy(QClipboard::Mode mode) const {
  if (HasSelection()) QGuiApplication::clipboard()->setMimeData(SelectionData(), mode);
}

void TextView::UpdatePrimary() const {
  if (QGuiApplication::clipboard()->supportsSelection()) Copy(QClipboard::Selection);
}

void TextView::Cut() {
  if (!HasSelection() || readOnly_) return;
  Copy(QClipboard::Clipboard);
  ReplaceSelection({}, PieceTable::Edit::Other);
}

void TextView::Paste(QClipboard::Mode mode) {
  if (readOnly_) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
  if (!data || !data->hasText()) return;
  InsertIncoming(data->text(), PieceTable::Edit::Other);
}

void TextView::SelectAll() {
  table_.EndGroup();
  anchor_ = 0;
  caret_ = table_.Size();
  goalX_ = -1;
  viewport()->update();
  Notify();
  if (HasSelection()) UpdatePrimary();
}

void TextView::DeleteSelection() {
  if (HasSelection()) ReplaceSelection({}, PieceTable::Edit::Other);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

namespace {

enum class Dropped { Text, OneFile, Files };

// What a drop carries: local files (one or several), or text to insert.
Dropped WhatIsDropped(const QMimeData* data, QString* fileName) {
  if (!data || !data->hasUrls()) return Dropped::Text;
  const QList<QUrl> urls = data->urls();
  const bool files = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(),
                                                    [](const QUrl& u) { return u.isLocalFile(); });
  if (!files) return Dropped::Text;  // links: their text
  if (urls.size() > 1) return Dropped::Files;
  if (fileName) *fileName = urls.front().toLocalFile();
  return Dropped::OneFile;
}

}  // namespace

bool TextView::HandledAsFiles(QDropEvent* event, QString* fileName) const {
  switch (WhatIsDropped(event->mimeData(), fileName)) {
    case Dropped::Text:
      return false;
    case Dropped::OneFile:
      if (readOnly_) break;
      event->acceptProposedAction();  // no drop caret: nothing goes into the text
      return true;
    case Dropped::Files:
      break;
  }
  event->ignore();
  return true;
}

void TextView::dragEnterEvent(QDragEnterEvent* event) {
  if (HandledAsFiles(event)) return;
  if (!readOnly_ && event->mimeData()->hasText())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
  if (HandledAsFiles(event)) return;
  if (readOnly_ || !event->mimeData()->hasText()) return event->ignore();
  dropAt_ = OffsetAt(event->position());
  event->acceptProposedAction();
  viewport()->update();
}

void TextView::dragLeaveEvent(QDragLeaveEvent*) {
  dropAt_ = -1;
  viewport()->update();
}

void TextView::dropEvent(QDropEvent* event) {
  dropAt_ = -1;
  viewport()->update();
  QString fileName;
  if (HandledAsFiles(event, &fileName)) {
    if (!event->isAccepted()) return;
    // After the drop has finished: opening may ask questions, and the drag's source waits.
    QMetaObject::invokeMethod(
        &memo_, [memo = &memo_, fileName] { emit memo->FileDropped(fileName); },
        Qt::QueuedConnection);
    return;
  }
  if (readOnly_ || !event->mimeData()->hasText()) return event->ignore();
  Offset at = OffsetAt(event->position());
  const bool within = event->source() == this && event->dropAction() == Qt::MoveAction;
  if (within) {
    if (at >= SelFrom() && at <= SelTo()) return event->ignore();
    // One undo step: the text leaves its place and arrives at the drop.
    const std::string moved = table_.Bytes(SelFrom(), SelTo());
    table_.BeginGroup();
    if (at > SelTo()) at -= SelTo() - SelFrom();
    ReplaceSelection({}, PieceTable::Edit::Other);
    caret_ = anchor_ = at;
    ReplaceSelection(moved, PieceTable::Edit::Other);
    table_.EndGroup();
    anchor_ = at;
  } else {
    caret_ = anchor_ = table_.Snapped(at);
    InsertIncoming(event->mimeData()->text(), PieceTable::Edit::Other);
  }
  event->acceptProposedAction();
  setFocus();
}

namespace {

// The words of Qt's own text menu, so that its translations name the items.
QString QtText(const char* text) { return QCoreApplication::translate("QWidgetTextControl", text); }

}  // namespace

void TextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const auto add = [&menu](const QString& text, QKeySequence::StandardKey key, bool enabled,
                           auto fn) {
    QAction* a = menu.addAction(text, fn);
    a->setShortcut(key);
    a->setEnabled(enabled);
  };
  const bool editable = !readOnly_;
  add(QtText("&Undo"), QKeySequence::Undo, editable && table_.CanUndo(), [this] { Undo(); });
  add(QtText("&Redo"), QKeySequence::Redo, editable && table_.CanRedo(), [this] { Redo(); });
  menu.addSeparator();
  add(QtText("Cu&t"), QKeySequence::Cut, editable && HasSelection(), [this] { Cut(); });
  add(QtText("&Copy"), QKeySequence::Copy, HasSelection(), [this] { Copy(QClipboard::Clipboard); });
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  add(QtText("&Paste"), QKeySequence::Paste, editable && data && data->hasText(),
      [this] { Paste(QClipboard::Clipboard); });
  add(QtText("Delete"), QKeySequence::Delete, editable && HasSelection(),
      [this] { DeleteSelection(); });
  menu.addSeparator();
  add(QtText("Select All"), QKeySequence::SelectAll, table_.Size() > 0, [this] { SelectAll(); });
  menu.exec(event->globalPos());
}

}  // namespace platform
