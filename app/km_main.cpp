// Construction, window events, the dispatcher, the shortcut-key filter, menu state, status text.
#include "app/km_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

#include "app/km_main_p.h"
#include "hebrew/km_heb.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "platform/finddialog.h"
#include "platform/framewatch.h"
#include "platform/keyboard.h"
#include "platform/memo.h"
#include "platform/virtualkeys.h"
#include "util/km_util.h"

Tmainform* mainform = nullptr;

QString Tmainform::CreditLine() {
  return QStringLiteral("קולמו - עורך טקסט לעברית ולאנגלית, מאת צוות קולמו");
}

Tmainform::Tmainform(QWidget* parent) : QMainWindow(parent) {
  mainform = this;
  setObjectName(QStringLiteral("mainform"));
  setWindowTitle(QStringLiteral("Kulmo"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/kulmo.svg")));
  setFont(platform::DesignWindowFont());
  resize(517, 288);

  BuildMenus();
  BuildToolBar();

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildDatePanel();
  column->addWidget(DatePanel);
  Memo1 = new platform::Memo(central);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(platform::DesignEditorFont());
  Memo1->SetPitch(platform::Memo::FontPitch::Fixed);
  NameEditor();
  column->addWidget(Memo1, 1);
  setCentralWidget(central);
  BuildStatusBar();
  BuildDialogs();

  connect(Memo1, &platform::Memo::Changed, this, [this] { Run(&Tmainform::Memo1Change); });
  connect(Memo1, &platform::Memo::KeyPressed, this, [this](QKeyEvent* key) {
    if (key->text().isEmpty()) return;
    QChar c = key->text().at(0);
    Run([this, &c] { Memo1KeyPress(c); });
  });
  connect(Memo1, &platform::Memo::DoubleClicked, this, [this] { Run(&Tmainform::Memo1DblClick); });
  connect(Memo1, &platform::Memo::WheelWithCtrl, this,
          [this](int notches) { Run([this, notches] { Memo1MouseWheel(notches); }); });
  // A file dropped on the editor is opened as Ctrl+O opens it.
  connect(Memo1, &platform::Memo::FileDropped, this,
          [this](const QString& name) { Run([this, &name] { OpenDocument(name); }); });
  // One filter for the whole application: shortcut keys, and the toolbar's, status bar's and
  // date picker's own events. (A filter on those objects too would see each of their events twice.)
  qApp->installEventFilter(this);
  // The window manager's frame can come after the last paint and activation.
  platform::WatchFrame(this, [this] { FitOuterGeometry(); });
  Memo1->setFocus();

  FormCreate();
}

Tmainform::~Tmainform() {
  qApp->removeEventFilter(this);
  if (mainform == this) mainform = nullptr;
}

bool Tmainform::Run(void (Tmainform::*handler)()) {
  return platform::Dispatch(this, [this, handler] { (this->*handler)(); });
}

bool Tmainform::Run(const std::function<void()>& handler) {
  return platform::Dispatch(this, handler);
}

// ---------------------------------------------------------------------------------------------
// Window handlers

void Tmainform::FormCreate() {
  FFirstShow = true;
  StatusPanels[0]->clear();
  SetStatusText(QString());
  platform::SetHintPause(1000);
  km_heb::SetMenuRightToLeft(menuBar());
  dlg_Find->move(0, 0);
  dlg_Replace->move(0, 0);
  if (width() < 500) resize(500, height());
  ChangeFontSize(0);
  FAutoWidth = true;
  mnu_AutoWidth->setChecked(true);
  InitRecentFiles();
  FIniName = IniNameForExecutable();
}

void Tmainform::FormShow() {
  if (FFirstShow) {
    LoadSettings();
    FFirstShow = false;
  }
  Memo1->setFocus();
  Memo1->UpdateTextArea();
}

void Tmainform::FormCloseQuery(bool& canClose) { AskSaveChanges(canClose); }

void Tmainform::FormClose() {
  if (mnu_optSaveOnExit->isChecked()) SaveSettings();
}

void Tmainform::FormActivate() { UpdateMenus(); }

void Tmainform::FormResize() {
  if (!Memo1) return;
  km_heb::SetDirection(Memo1, km_heb::CurrentDirection(Memo1));
  Memo1->UpdateTextArea();
  km_util::SendKey(Memo1, platform::kVkHome);
}

bool Tmainform::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Run(&Tmainform::FormActivate);
  // The window manager's frame becomes known some time after the window is shown.
  if (e->type() == QEvent::WindowActivate || e->type() == QEvent::UpdateRequest) FitOuterGeometry();
  return QMainWindow::event(e);
}

void Tmainform::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) Run(&Tmainform::FormShow);
  QMainWindow::showEvent(e);
}

void Tmainform::closeEvent(QCloseEvent* e) {
  // A question that did not finish keeps the window open: its text may be unsaved.
  bool canClose = true;
  const bool finished = Run([this, &canClose] { FormCloseQuery(canClose); });
  if (!finished || !canClose) {
    e->ignore();
    return;
  }
  Run(&Tmainform::FormClose);
  e->accept();
}

void Tmainform::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  Run(&Tmainform::FormResize);
}

namespace {

// Keys that no menu item carries, for people used to other editors.
constexpr QKeyCombination kRedoKey = Qt::CTRL | Qt::SHIFT | Qt::Key_Z;
// The key message of the Z key going down (its scan code in the lParam).
constexpr quint32 kZKeyMessage = 0x002C0001;
constexpr int kVkZ = 0x5A;

}  // namespace

bool Tmainform::HandleShortcut(QKeyEvent* e) {
  if (e->key() == Qt::Key_unknown || e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift ||
      e->key() == Qt::Key_Alt || e->key() == Qt::Key_Meta)
    return false;
  const QKeyCombination pressed = e->keyCombination();
  // A shortcut belongs to the key, whatever the layout: in the Hebrew layout the key Q types
  // '/', and it is still Ctrl+Q. (Keys that type no character, from Qt::Key_Escape on, are the
  // same in every layout.) Asked only when the key as typed is no shortcut.
  const auto latinKey = [e]() -> std::optional<QKeyCombination> {
    if (e->key() >= Qt::Key_Escape ||
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
      return std::nullopt;
    const Qt::Key latin = platform::LatinKeyOf(*e);
    if (latin == Qt::Key_unknown || latin == e->key()) return std::nullopt;
    return QKeyCombination(e->modifiers(), latin);
  };
  const auto itemOf = [this](QKeyCombination key) -> const ShortcutItem* {
    for (const ShortcutItem& item : shortcutItems_)
      if (item.action->shortcut() == QKeySequence(key)) return &item;
    return nullptr;
  };
  const ShortcutItem* item = itemOf(pressed);
  const std::optional<QKeyCombination> latin = item ? std::nullopt : latinKey();
  if (latin) item = itemOf(*latin);
  if (!item) {
    if (pressed != kRedoKey && latin != kRedoKey) return false;
    // The editor does not see this key: it learns that a key went down, so that the Ctrl+Shift
    // held for it does not count as the pair pressed alone and leaves the reading order.
    Memo1->SendKeyMessage(true, kVkZ, kZKeyMessage);
    Run(&Tmainform::RedoKeyPress);
    return true;
  }
  // The enclosing menus' click events run first, so the item obeys the state of this moment.
  if (item->topMenu != N3) Run(&Tmainform::UpdateMenus);
  if (item->action->isEnabled() && item->action->isVisible()) item->action->trigger();
  return true;
}

namespace {

// A key with Alt that no menu took types nothing. Ctrl+Alt is how Windows reports AltGr, whose
// characters are typed.
bool IsAltCharacter(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers();
  return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !e->text().isEmpty();
}

}  // namespace

bool Tmainform::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && w->window() == this && isActiveWindow() &&
          (HandleShortcut(static_cast<QKeyEvent*>(e)) ||
           IsAltCharacter(static_cast<QKeyEvent*>(e))))
        return true;
      if (w && (w == DateTimePicker1 || DateTimePicker1->isAncestorOf(w))) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (!key->text().isEmpty()) {
          QChar c = key->text().at(0);
          Run([this, &c] { DateTimePicker1KeyPress(c); });
          if (c.isNull()) return true;  // swallowed
        }
      }
      break;
    }
    case QEvent::MouseButtonDblClick:
      if (watched == ToolBar1)
        Run(&Tmainform::ToolBar1DblClick);
      else if (watched == StatusBar1)
        Run(&Tmainform::mnu_aboutClick);
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Menus and status

void Tmainform::NameEditor() {
  const platform::NativePath& name = FFileName();
  Memo1->SetAccessibleName(name.IsEmpty() ? QStringLiteral("מסמך")
                                          : QStringLiteral("מסמך ") +
                                                km_main_p::LastComponent(name.ToQString()));
}

void Tmainform::UpdateMenus() {
  mnu_Undo->setEnabled(Memo1->CanUndo());
  mnu_Cut->setEnabled(Memo1->SelLength() > 0);
  mnu_Next->setEnabled(!dlg_Find->FindText().isEmpty());
}

void Tmainform::SetStatusText(const QString& text) {
  StatusPanels[1]->setText(text.isEmpty() ? CreditLine() : text);
  StatusPanels[1]->repaint();
}
