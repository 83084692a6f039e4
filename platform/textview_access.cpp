// The view to assistive technology: its text, caret and selection read and changed through
// Qt's accessible text interfaces, in characters (a line break is one, '\n'), and the changes
// reported as they happen.
#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/memo.h"
#include "platform/textview.h"

namespace platform {

namespace {

// Connects a TextView with Qt's accessibility layer in both directions. Requests arrive at the
// adapter, which keeps nothing but the view pointer: it turns character indexes into byte offsets
// with OffsetOfCharIndex, calls the view, and turns offsets in the answer back with CharIndexOf.
// News goes the other way through NotifyChange and Notify, which build Qt events only while
// accessibility is active. Qt obtains the adapter from the factory that InstallAccessible
// registers.
class ViewAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  explicit ViewAccessible(TextView* view)
      : QAccessibleWidget(view, QAccessible::EditableText), view_(view) {}

  // The result travels as void*, so each branch must first cast to the exact base: with several
  // bases their addresses within the object differ.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !view_->ReadOnly();
    s.readOnly = view_->ReadOnly();
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return text(0, characterCount());
    return QAccessibleWidget::text(t);
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !view_->HasSelection()) return;
    *start = view_->CharIndexOf(view_->SelFrom());
    *end = view_->CharIndexOf(view_->SelTo());
  }
  int selectionCount() const override { return view_->HasSelection() ? 1 : 0; }
  // The view has a single selection, so adding one replaces it.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { view_->Select(view_->Caret(), view_->Caret()); }
  void setSelection(int, int start, int end) override {
    view_->Select(view_->OffsetOfCharIndex(start), view_->OffsetOfCharIndex(end));
  }
  int cursorPosition() const override { return view_->CharIndexOf(view_->Caret()); }
  void setCursorPosition(int position) override {
    const TextView::Offset at = view_->OffsetOfCharIndex(position);
    view_->Select(at, at);
    view_->EnsureCaretVisible();
  }
  QString text(int start, int end) const override {
    return view_->ShownRange(view_->OffsetOfCharIndex(start), view_->OffsetOfCharIndex(end));
  }
  int characterCount() const override { return view_->CharIndexOf(view_->Table().Size()); }
  // In screen coordinates. The width is the distance to the next character's caret, absolute
  // because in right-to-left text that caret lies to the left. Where the next caret is on another
  // row, the caret's own width stays.
  QRect characterRect(int offset) const override {
    const TextView::Offset at = view_->OffsetOfCharIndex(offset);
    QRect r = view_->CaretRectAt(at);
    const QRect next = view_->CaretRectAt(view_->OffsetOfCharIndex(offset + 1));
    if (next.top() == r.top()) r.setWidth(std::max(1, std::abs(next.left() - r.left())));
    return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return view_->CharIndexOf(view_->OffsetAt(view_->viewport()->mapFromGlobal(point)));
  }
  // Scrolls by moving the caret, which also drops the selection.
  void scrollToSubstring(int start, int) override { setCursorPosition(start); }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    // Checked before Select, so that a refused edit leaves the caret and selection alone.
    if (view_->ReadOnly()) return;
    view_->Select(view_->OffsetOfCharIndex(start), view_->OffsetOfCharIndex(end));
    view_->InsertIncoming(text, PieceTable::Edit::Other);
  }

 private:
  TextView* view_;
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("platform::TextView") && object && object->isWidgetType())
    return new ViewAccessible(static_cast<TextView*>(object));
  return nullptr;
}

}  // namespace

int TextView::CharIndexOf(Offset offset) const {
  offset = table_.Snapped(offset);
  return int(offset - table_.LineOf(offset));
}

TextView::Offset TextView::OffsetOfCharIndex(int index) const {
  if (index <= 0) return 0;
  // The last line whose first character's index (its start less its breaks) is at most index.
  Offset lo = 0, hi = LineCount() - 1;
  while (lo < hi) {
    // Rounded up, or lo = mid would never advance once hi is lo + 1.
    const Offset mid = lo + (hi - lo + 1) / 2;
    if (LineStart(mid) - mid <= index)
      lo = mid;
    else
      hi = mid - 1;
  }
  const Offset start = LineStart(lo);
  return std::min(start + (index - (start - lo)), start + LineLength(lo));
}

void TextView::InstallAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
  (void)installed;
}

// Call after the edit: the new text is read back from the table, while the old text can only come
// from removedText_, which is used up here.
void TextView::NotifyChange(Offset at, Offset added) {
  if (!QAccessible::isActive()) return;
  const int position = CharIndexOf(at);
  const QString text = ShownRange(at, at + added);
  if (removedText_.isEmpty()) {
    QAccessibleTextInsertEvent inserted(this, position, text);
    QAccessible::updateAccessibility(&inserted);
  } else if (text.isEmpty()) {
    QAccessibleTextRemoveEvent removed(this, position, removedText_);
    QAccessible::updateAccessibility(&removed);
  } else {
    QAccessibleTextUpdateEvent updated(this, position, removedText_, text);
    QAccessible::updateAccessibility(&updated);
  }
  removedText_.clear();
}

void TextView::Notify() const {
  if (!QAccessible::isActive()) return;
  auto* self = const_cast<TextView*>(this);
  if (HasSelection()) {
    QAccessibleTextSelectionEvent selection(self, CharIndexOf(SelFrom()), CharIndexOf(SelTo()));
    // The range is passed in ascending order, so the caret's end must be told separately.
    selection.setCursorPosition(CharIndexOf(caret_));
    QAccessible::updateAccessibility(&selection);
  } else {
    QAccessibleTextCursorEvent cursor(self, CharIndexOf(caret_));
    QAccessible::updateAccessibility(&cursor);
  }
}

}  // namespace platform
