/*
 * Builds a find dialog and a replace dialog on one protected constructor, which makes the widgets
 * they share but lays nothing out; each public constructor then adds its own parts and installs
 * the layout. Text reaches the byte members two ways, typed through the handler in NewField or set
 * through SetField, and both cut it to kMaxText. A search button stores its option bit before its
 * signal goes out, so a slot that calls Options() sees the press that caused it. SetOptions and
 * UpdateButtons act on whatever widgets exist at that moment, so they have to follow the creation
 * of those widgets.
 */
#include "platform/finddialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/textcodec.h"

namespace platform {

namespace {

// The first FindDialog::kMaxText bytes; a line break is kept whole or left out.
QByteArray Cut(const QByteArray& text) {
  QByteArray cut = text.left(FindDialog::kMaxText);
  // With 256 bytes ending in CR LF, the first 255 end in the CR and text[255] is the LF, so the CR
  // goes too and 254 remain. The size test comes first because it keeps text[cut.size()] in range.
  if (cut.size() < text.size() && cut.endsWith('\r') && text[cut.size()] == '\n') cut.chop(1);
  return cut;
}

// The column has no parent until the caller's addLayout takes ownership of it. The stretch keeps
// the buttons together at the top.
QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons) {
  auto* column = new QVBoxLayout;
  for (QPushButton* b : buttons) column->addWidget(b);
  column->addStretch(1);
  return column;
}

}  // namespace

FindDialog::FindDialog(QWidget* owner, const QString& caption, Common) : QDialog(owner) {
  setWindowTitle(caption);
  setLayoutDirection(Qt::RightToLeft);
  setModal(false);
  FindEdit = NewField(findText_);
  FindEdit->setObjectName(QStringLiteral("FindEdit"));
  WholeWord = new QCheckBox(QStringLiteral("מילה שלמה בלבד"), this);
  MatchCase = new QCheckBox(QStringLiteral("התאם רישיות"), this);
  FindNextButton = NewSearchButton(QStringLiteral("חפש את הבא"), 0, [this] { emit Find(); });
  FindNextButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("ביטול"), this);
  // Reject only hides the dialog, so texts and options are still there at the next Execute.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  UpdateButtons();
}

FindDialog::FindDialog(QWidget* owner) : FindDialog(owner, QStringLiteral("חיפוש"), Common{}) {
  setObjectName(QStringLiteral("dlg_Find"));
  auto* direction = new QGroupBox(QStringLiteral("כיוון"), this);
  Up = new QRadioButton(QStringLiteral("למעלה"), direction);
  Up->setObjectName(QStringLiteral("Up"));
  Down = new QRadioButton(QStringLiteral("למטה"), direction);
  Down->setObjectName(QStringLiteral("Down"));
  // Tab enters the group at the checked button; the arrow keys move within it, Up and Down as
  // well as Left and Right although the buttons sit side by side.
  for (QRadioButton* b : {Up, Down}) {
    // Both buttons start outside the Tab chain; the toggled handler lets in whichever becomes
    // checked.
    b->setFocusPolicy(Qt::ClickFocus);
    connect(b, &QRadioButton::toggled, b,
            [b](bool on) { b->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
    b->installEventFilter(this);
  }
  auto* directionRow = new QHBoxLayout(direction);
  directionRow->addWidget(Up);
  directionRow->addWidget(Down);

  auto* fields = new QGridLayout;
  fields->addWidget(NewLabel(QStringLiteral("חפש את:"), FindEdit), 0, 0);
  fields->addWidget(FindEdit, 0, 1, 1, 2);
  auto* checks = new QVBoxLayout;
  checks->addStretch(1);
  checks->addWidget(WholeWord);
  checks->addWidget(MatchCase);
  // Three columns: the check boxes take the first two, the direction group the third, and the find
  // field above spans the last two.
  fields->addLayout(checks, 1, 0, 1, 2);
  fields->addWidget(direction, 1, 2);
  // The shared constructor installs no layout because a widget can have only one.
  auto* row = new QHBoxLayout(this);
  row->addLayout(fields, 1);
  row->addLayout(ButtonColumn({FindNextButton, CancelButton}));

  setTabOrder(FindEdit, WholeWord);
  setTabOrder(WholeWord, MatchCase);
  setTabOrder(MatchCase, Up);
  setTabOrder(Up, Down);
  setTabOrder(Down, FindNextButton);
  setTabOrder(FindNextButton, CancelButton);
  // Has to come after the toggled connections: checking Down here is what gives it its Tab focus.
  SetOptions(frDown);
}

bool FindDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == Up || watched == Down)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Up goes to the first button, Down to the second, as Left and Right go in their row.
    QRadioButton* to = key == Qt::Key_Up ? Up : key == Qt::Key_Down ? Down : nullptr;
    if (to) {
      // A key that points at the button already focused changes nothing but is still consumed, so
      // the button's own arrow handling does not move the focus elsewhere.
      if (to != watched) {
        to->setFocus(Qt::TabFocusReason);
        to->setChecked(true);
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The handler keeps a reference to `bytes`, so it must be a member that lives as long as the
// dialog, not a local.
QLineEdit* FindDialog::NewField(QByteArray& bytes) {
  auto* field = new QLineEdit(this);
  field->setMaxLength(static_cast<int>(kMaxText));
  field->setMinimumWidth(200);
  // What a person types or pastes becomes bytes of the code page at once, '?' where it has none.
  connect(field, &QLineEdit::textChanged, this, [this, field, &bytes](const QString& typed) {
    QString shown = FilterIncoming(typed);
    bytes = EncodeText(shown);
    // The field's maximum length counts UTF-16 units, while this limit counts encoded bytes.
    if (bytes.size() > kMaxText) {
      bytes = Cut(bytes);
      shown = DecodeText(bytes);
    }
    if (shown != typed) {
      // Read before setText, which moves the caret to the end. A caret at 12 in a text shortened
      // to 10 lands at 10.
      const int caret = std::min(field->cursorPosition(), static_cast<int>(shown.size()));
      // This emits textChanged again, so the handler runs nested on the corrected text; it ends
      // once a pass leaves the text as it was.
      field->setText(shown);
      field->setCursorPosition(caret);
    }
    UpdateButtons();
  });
  return field;
}

QLabel* FindDialog::NewLabel(const QString& text, QLineEdit* field) {
  auto* label = new QLabel(text, this);
  label->setBuddy(field);  // the field's name, as a screen reader reads it
  return label;
}

void FindDialog::SetField(QLineEdit* field, QByteArray& bytes, const QByteArray& text) {
  // Stored before setText, which emits nothing when the field already shows this text. When the
  // text does change, the handler in NewField writes `bytes` again from the field.
  bytes = Cut(text);
  field->setText(DecodeText(bytes));
}

QPushButton* FindDialog::NewSearchButton(const QString& caption, TFindOptions pressed,
                                         const std::function<void()>& report) {
  auto* button = new QPushButton(caption, this);
  connect(button, &QPushButton::clicked, this, [this, pressed, report] {
    // Set before the report, so a slot already sees this press. Find next passes 0, which clears
    // the bit of an earlier Replace.
    pressed_ = pressed;
    report();
  });
  // A new button is enabled until UpdateButtons next runs over this list.
  searchButtons_.append(button);
  return button;
}

void FindDialog::UpdateButtons() {
  for (QPushButton* b : searchButtons_) b->setEnabled(!findText_.isEmpty());
}

void FindDialog::SetFindText(const QByteArray& text) {
  SetField(FindEdit, findText_, text);
  UpdateButtons();
}

TFindOptions FindDialog::Options() const {
  TFindOptions options = pressed_;
  // Without direction buttons the answer is always downward. Replace all with match case gives
  // 0x0400 | 0x0001 | 0x0020 = 0x0421.
  if (!Down || Down->isChecked()) options |= frDown;
  if (MatchCase->isChecked()) options |= frMatchCase;
  if (WholeWord->isChecked()) options |= frWholeWord;
  return options;
}

void FindDialog::SetOptions(TFindOptions options) {
  // Only the press bits are kept here; the other options live in the controls, and Options() reads
  // them back from there.
  pressed_ = options & (frReplace | frReplaceAll);
  if (Down) (options & frDown ? Down : Up)->setChecked(true);
  MatchCase->setChecked(options & frMatchCase);
  WholeWord->setChecked(options & frWholeWord);
}

void FindDialog::Execute() {
  // A dialog already open keeps its focus and selection, so text being edited is not disturbed.
  if (isVisible()) {
    raise();
  } else {
    show();
    FindEdit->setFocus();
    FindEdit->selectAll();
  }
  activateWindow();
}

ReplaceDialog::ReplaceDialog(QWidget* owner)
    : FindDialog(owner, QStringLiteral("החלפה"), Common{}) {
  setObjectName(QStringLiteral("dlg_Replace"));
  ReplaceEdit = NewField(replaceText_);
  ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
  ReplaceButton = NewSearchButton(QStringLiteral("החלף"), frReplace, [this] { emit Replace(); });
  ReplaceAllButton =
      NewSearchButton(QStringLiteral("החלף הכל"), frReplaceAll, [this] { emit Replace(); });

  auto* fields = new QGridLayout;
  fields->addWidget(NewLabel(QStringLiteral("חפש את:"), FindEdit), 0, 0);
  fields->addWidget(FindEdit, 0, 1);
  fields->addWidget(NewLabel(QStringLiteral("החלף ב:"), ReplaceEdit), 1, 0);
  fields->addWidget(ReplaceEdit, 1, 1);
  fields->addWidget(WholeWord, 2, 0, 1, 2);
  fields->addWidget(MatchCase, 3, 0, 1, 2);
  fields->setRowStretch(4, 1);
  auto* row = new QHBoxLayout(this);
  row->addLayout(fields, 1);
  row->addLayout(ButtonColumn({FindNextButton, ReplaceButton, ReplaceAllButton, CancelButton}));

  // Tab would otherwise follow the order of creation, with the replace field and both replace
  // buttons after Cancel, which the shared constructor made earlier.
  setTabOrder(FindEdit, ReplaceEdit);
  setTabOrder(ReplaceEdit, WholeWord);
  setTabOrder(WholeWord, MatchCase);
  setTabOrder(MatchCase, FindNextButton);
  setTabOrder(FindNextButton, ReplaceButton);
  setTabOrder(ReplaceButton, ReplaceAllButton);
  setTabOrder(ReplaceAllButton, CancelButton);
  SetOptions(frDown);
  // The shared constructor ran this before the two replace buttons existed; without a second run
  // they would start enabled with no find text.
  UpdateButtons();
}

void ReplaceDialog::SetReplaceText(const QByteArray& text) {
  SetField(ReplaceEdit, replaceText_, text);
}

}  // namespace platform
