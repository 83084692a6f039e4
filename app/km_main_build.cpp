// The window's components: menus, toolbar, calendar panel, status bar and common dialogs, in
// the order of the command table.
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/km_main.h"
#include "platform/finddialog.h"
#include "platform/updown.h"

namespace {

const QString kFilterText = QStringLiteral("*.*|*.*|*.TXT|*.TXT");

QIcon Picture(int index) {
  return QIcon(QStringLiteral(":/icons/tb%1.svg").arg(index, 2, 10, QLatin1Char('0')));
}

}  // namespace

QAction* Tmainform::AddItem(QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& key, void (Tmainform::*handler)(), bool checkable) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  action->setCheckable(checkable);
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // Keys go through HandleShortcut, which applies the enabling rule first.
    action->setShortcutContext(Qt::WidgetShortcut);
    shortcutItems_.append({action, nullptr});
  }
  if (handler)
    connect(action, &QAction::triggered, this, [this, action, handler] {
      // Check marks are the handlers' business: undo the toolkit's own toggle first.
      if (action->isCheckable()) action->setChecked(!action->isChecked());
      Run(handler);
    });
  menu->addAction(action);
  return action;
}

void Tmainform::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto menu = [&](const char* name, const QString& title, bool updates) {
    QMenu* m = bar->addMenu(title);
    m->setObjectName(QLatin1String(name));
    if (updates) connect(m, &QMenu::aboutToShow, this, [this] { Run(&Tmainform::UpdateMenus); });
    return m;
  };
  auto separator = [&](QMenu* m, const char* name) {
    QAction* s = m->addSeparator();
    s->setObjectName(QLatin1String(name));
    return s;
  };
  auto closeGroup = [&](QMenu* top) {
    for (ShortcutItem& item : shortcutItems_)
      if (!item.topMenu) item.topMenu = top;
  };
  const QKeySequence none;

  mnu_File = menu("mnu_File", QStringLiteral("&קובץ"), true);
  mnu_lastfiles = mnu_File->addMenu(QStringLiteral("&קבצים אחרונים"));
  mnu_lastfiles->setObjectName(QStringLiteral("mnu_lastfiles"));
  for (int i = 0; i < 8; ++i) {
    const QByteArray name = "mnu_lf" + QByteArray::number(i + 1);
    mnu_lf[i] = AddItem(mnu_lastfiles, name.constData(), QStringLiteral("&%1. ").arg(i + 1),
                        QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), nullptr);
    connect(mnu_lf[i], &QAction::triggered, this,
            [this, i] { Run([this, i] { RecentFileClick(i); }); });
  }
  mnu_FileOpen = AddItem(mnu_File, "mnu_FileOpen", QStringLiteral("&פתח"), Qt::CTRL | Qt::Key_O,
                         &Tmainform::mnu_FileOpenClick);
  mnu_FileSave = AddItem(mnu_File, "mnu_FileSave", QStringLiteral("&שמור"), Qt::CTRL | Qt::Key_S,
                         &Tmainform::mnu_FileSaveClick);
  mnu_SaveAs = AddItem(mnu_File, "mnu_SaveAs", QStringLiteral("שמור &בשם"), Qt::CTRL | Qt::Key_W,
                       &Tmainform::mnu_SaveAsClick);
  mnu_FileNew =
      AddItem(mnu_File, "mnu_FileNew", QStringLiteral("&חדש"), none, &Tmainform::mnu_FileNewClick);
  mnu_LoadAscii = AddItem(mnu_File, "mnu_LoadAscii", QStringLiteral("&טעו קובץ ASCII"),
                          Qt::CTRL | Qt::Key_L, &Tmainform::mnu_LoadAsciiClick);
  mnu_SaveAscii = AddItem(mnu_File, "mnu_SaveAscii", QStringLiteral("שמור קובץ ASCII"), none,
                          &Tmainform::mnu_SaveAsciiClick);
  N2 = separator(mnu_File, "N2");
  mnu_Print = AddItem(mnu_File, "mnu_Print", QStringLiteral("&הדפסה"), Qt::CTRL | Qt::Key_P,
                      &Tmainform::mnu_PrintClick);
  mnu_WindowNew = AddItem(mnu_File, "mnu_WindowNew", QStringLiteral("חלון &נוסף"),
                          Qt::CTRL | Qt::Key_N, &Tmainform::mnu_WindowNewClick);
  mnu_Explore = AddItem(mnu_File, "mnu_Explore", QStringLiteral("&סייר"), Qt::CTRL | Qt::Key_E,
                        &Tmainform::mnu_ExploreClick);
  mnu_Quit = AddItem(mnu_File, "mnu_Quit", QStringLiteral("&יציאה"), Qt::CTRL | Qt::Key_Q,
                     &Tmainform::mnu_QuitClick);
  closeGroup(mnu_File);

  N10 = menu("N10", QStringLiteral("&עריכה"), true);
  mnu_Undo = AddItem(N10, "mnu_Undo", QStringLiteral("&בטל"), Qt::CTRL | Qt::Key_Z,
                     &Tmainform::mnu_UndoClick);
  mnu_Cut = AddItem(N10, "mnu_Cut", QStringLiteral("&גזור"), Qt::CTRL | Qt::Key_X,
                    &Tmainform::mnu_CutClick);
  mnu_Copy = AddItem(N10, "mnu_Copy", QStringLiteral("&העתק"), Qt::CTRL | Qt::Key_C,
                     &Tmainform::mnu_CopyClick);
  mnu_Paste = AddItem(N10, "mnu_Paste", QStringLiteral("ה&דבק"), Qt::CTRL | Qt::Key_V,
                      &Tmainform::mnu_PasteClick);
  mnu_SellectAll = AddItem(N10, "mnu_SellectAll", QStringLiteral("בחר ה&כל"), Qt::CTRL | Qt::Key_A,
                           &Tmainform::mnu_SellectAllClick);
  mnu_DelWord = AddItem(N10, "mnu_DelWord", QStringLiteral("מחק מילה"), Qt::CTRL | Qt::Key_T,
                        &Tmainform::mnu_DelWordClick);
  mnu_DelLine = AddItem(N10, "mnu_DelLine", QStringLiteral("מחק שורה"), Qt::CTRL | Qt::Key_Y,
                        &Tmainform::mnu_DelLineClick);
  N17 = separator(N10, "N17");
  N17->setEnabled(false);
  mnu_Date = AddItem(N10, "mnu_Date", QStringLiteral("&תאריך ושעה"), Qt::Key_F5,
                     &Tmainform::mnu_DateClick);
  mnu_Calendar = AddItem(N10, "mnu_Calendar", QStringLiteral("&לוח שנה"), Qt::Key_F6,
                         &Tmainform::mnu_CalendarClick, true);
  mnu_HebReverse = AddItem(N10, "mnu_HebReverse", QStringLiteral("הפוך עברית"), none,
                           &Tmainform::mnu_HebReverseClick);
  closeGroup(N10);

  N1 = menu("N1", QStringLiteral("&תצוגה"), true);
  mnu_Zoom = AddItem(N1, "mnu_Zoom", QStringLiteral("חלון/&מסך מלא"), Qt::CTRL | Qt::Key_M,
                     &Tmainform::mnu_ZoomClick);
  mnu_FontDlg =
      AddItem(N1, "mnu_FontDlg", QStringLiteral("&גופן ..."), none, &Tmainform::mnu_FontDlgClick);
  mnu_FontProp = AddItem(N1, "mnu_FontProp", QStringLiteral("גופן במרווח &יחסי"), Qt::Key_F7,
                         &Tmainform::mnu_FontPropClick, true);
  mnu_Wrap = AddItem(N1, "mnu_Wrap", QStringLiteral("גלישת &שורות"), Qt::Key_F8,
                     &Tmainform::mnu_WrapClick, true);
  mnu_AutoWidth = AddItem(N1, "mnu_AutoWidth", QStringLiteral("התאמת רוחב תצוגה בטעינת מסמך"), none,
                          &Tmainform::mnu_AutoWidthClick, true);
  mnu_EditEng = AddItem(N1, "mnu_EditEng", QStringLiteral("&אנגלית  (משמאל לימין)"), none,
                        &Tmainform::mnu_EditEngClick);
  mnu_EditHeb = AddItem(N1, "mnu_EditHeb", QStringLiteral("&עברית  (מימין לשמאל)"), none,
                        &Tmainform::mnu_EditHebClick);
  mnu_Refresh = AddItem(N1, "mnu_Refresh", QStringLiteral("&רענן תצוגה"), Qt::Key_F12,
                        &Tmainform::mnu_RefreshClick);
  closeGroup(N1);

  N18 = menu("N18", QStringLiteral("&חיפוש"), true);
  mnu_Find = AddItem(N18, "mnu_Find", QStringLiteral("&חפש"), Qt::CTRL | Qt::Key_F,
                     &Tmainform::mnu_FindClick);
  mnu_Next = AddItem(N18, "mnu_Next", QStringLiteral("חפש את ה&בא"), Qt::Key_F3,
                     &Tmainform::mnu_NextClick);
  mnu_Replace = AddItem(N18, "mnu_Replace", QStringLiteral("&החלף"), Qt::CTRL | Qt::Key_R,
                        &Tmainform::mnu_ReplaceClick);
  mnu_SearchFiles = AddItem(N18, "mnu_SearchFiles", QStringLiteral("חפש טקסט ב&קבצים"),
                            Qt::CTRL | Qt::Key_G, &Tmainform::mnu_SearchFilesClick);
  closeGroup(N18);

  N3 = menu("N3", QStringLiteral("&אפשרויות"), false);
  mnu_optSaveOnExit = AddItem(N3, "mnu_optSaveOnExit", QStringLiteral("שמור הגדרות ב&יציאה"), none,
                              &Tmainform::mnu_optSaveOnExitClick, true);
  mnu_optSaveNow = AddItem(N3, "mnu_optSaveNow", QStringLiteral("&שמור הגדרות עכשיו"), none,
                           &Tmainform::mnu_optSaveNowClick);
  mnu_OptEdit = AddItem(N3, "mnu_OptEdit", QStringLiteral("&ערוך קובץ הגדרות"), none,
                        &Tmainform::mnu_OptEditClick);
  N4 = separator(N3, "N4");
  mnu_AskSaveOnExit = AddItem(N3, "mnu_AskSaveOnExit", QStringLiteral("&בדוק שמירת שנויים"), none,
                              &Tmainform::mnu_AskSaveOnExitClick, true);

  N22 = menu("N22", QStringLiteral("ע&זרה"), true);
  mnu_ReadMe = AddItem(N22, "mnu_ReadMe", QStringLiteral("&קראותי"), Qt::Key_F1,
                       &Tmainform::mnu_ReadMeClick);
  mnu_about = AddItem(N22, "mnu_about", QStringLiteral("&אודות"), none, &Tmainform::mnu_aboutClick);
  closeGroup(N22);
}

QToolButton* Tmainform::AddButton(const char* name, const QString& hint, int picture,
                                  void (Tmainform::*handler)()) {
  auto* button = new QToolButton(ToolBar1);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  button->setIcon(Picture(picture));
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(23, 25);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QToolButton::clicked, this, [this, handler] { Run(handler); });
  ToolBar1->addWidget(button);
  commandButtons_.append(button);
  return button;
}

void Tmainform::AddGap(int width) {
  auto* gap = new QWidget(ToolBar1);
  gap->setFixedSize(width, 25);
  ToolBar1->addWidget(gap);
}

void Tmainform::BuildToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->toggleViewAction()->setVisible(false);
  ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setFixedHeight(27);
  ToolBar1->setContentsMargins(0, 0, 0, 0);
  ToolBar1->layout()->setSpacing(0);
  ToolBar1->layout()->setContentsMargins(0, 1, 0, 1);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  udFontSize = new platform::UpDown(ToolBar1);
  udFontSize->setObjectName(QStringLiteral("udFontSize"));
  udFontSize->setFixedSize(10, 25);
  udFontSize->SetRange(0, 100);
  udFontSize->SetIncrement(2);
  connect(udFontSize, &platform::UpDown::Clicked, this,
          [this](bool up) { Run([this, up] { udFontSizeClick(up); }); });
  ToolBar1->addWidget(udFontSize);
  AddGap(7);
  tb_English = AddButton("tb_English", QStringLiteral("(Ctrl Shift) אנגלית"), 13,
                         &Tmainform::mnu_EditEngClick);
  tb_Hebrew = AddButton("tb_Hebrew", QStringLiteral("(Ctrl Shift) עברית"), 14,
                        &Tmainform::mnu_EditHebClick);
  btn_AltShift = AddButton("btn_AltShift", QStringLiteral("(Alt Shift)  החלף שפה"), 15,
                           &Tmainform::btn_AltShiftClick);
  AddGap(11);
  tb_FileOpen =
      AddButton("tb_FileOpen", QStringLiteral("(Ctrl O) פתח"), 1, &Tmainform::mnu_FileOpenClick);
  tb_FileSave =
      AddButton("tb_FileSave", QStringLiteral("(Ctrl S) שמור"), 2, &Tmainform::mnu_FileSaveClick);
  tb_Print = AddButton("tb_Print", QStringLiteral("(Ctrl P) הדפס"), 3, &Tmainform::mnu_PrintClick);
  btn_NewWindow = AddButton("btn_NewWindow", QStringLiteral("(Ctrl N) חלון נוסף"), 4,
                            &Tmainform::mnu_WindowNewClick);
  tb_Explore =
      AddButton("tb_Explore", QStringLiteral("(Ctrl E) סייר"), 5, &Tmainform::mnu_ExploreClick);
  AddGap(12);
  tb_Undo = AddButton("tb_Undo", QStringLiteral("(Ctrl Z) בטל"), 6, &Tmainform::mnu_UndoClick);
  AddGap(12);
  tb_Cut = AddButton("tb_Cut", QStringLiteral("(Ctrl X) גזור"), 7, &Tmainform::mnu_CutClick);
  tb_Copy = AddButton("tb_Copy", QStringLiteral("(Ctrl C) העתק"), 8, &Tmainform::mnu_CopyClick);
  tb_Paste = AddButton("tb_Paste", QStringLiteral("(Ctrl V) הדבק"), 9, &Tmainform::mnu_PasteClick);
  AddGap(12);
  tb_Today = AddButton("tb_Today", QStringLiteral("(F5) תאריך ושעה נוכחיים "), 11,
                       &Tmainform::mnu_DateClick);
  tb_Calendar =
      AddButton("tb_Calendar", QStringLiteral("(F6) תאריכון"), 12, &Tmainform::mnu_CalendarClick);
  tb_Calendar->setCheckable(true);
  // The button shows the panel's state; its own toggle is not the state.
  connect(tb_Calendar, &QToolButton::clicked, tb_Calendar,
          [this] { tb_Calendar->setChecked(mnu_Calendar->isChecked()); });
  AddGap(12);
  tb_Find = AddButton("tb_Find", QStringLiteral("(Ctrl F) חפש"), 16, &Tmainform::mnu_FindClick);
  tb_Next = AddButton("tb_Next", QStringLiteral("(F3) חפש את הבא"), 17, &Tmainform::mnu_NextClick);
  tb_Replace =
      AddButton("tb_Replace", QStringLiteral("(Ctrl R) החלף"), 18, &Tmainform::mnu_ReplaceClick);
  AddGap(6);
}

void Tmainform::BuildDatePanel() {
  DatePanel = new QWidget(this);
  DatePanel->setObjectName(QStringLiteral("DatePanel"));
  DatePanel->setFixedHeight(25);
  DateTimePicker1 = new QDateEdit(QDate::currentDate(), DatePanel);
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker1->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
  DateTimePicker1->setToolTip(QStringLiteral("בחר תאריך"));
  DateTimePicker1->setGeometry(32, 2, 81, 21);
  connect(DateTimePicker1, &QDateEdit::dateChanged, this,
          [this] { Run(&Tmainform::DateTimePicker1Change); });
  auto button = [this](const char* name, const QString& hint, const char* picture, int x,
                       void (Tmainform::*handler)()) {
    auto* b = new QToolButton(DatePanel);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(QIcon(QLatin1String(picture)));
    b->setGeometry(x, 0, 25, 25);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, handler] { Run(handler); });
    return b;
  };
  btn_DateInsert = button("btn_DateInsert", QStringLiteral("הכנס תאריך למסמך"),
                          ":/icons/date_insert.svg", 120, &Tmainform::btn_DateInsertClick);
  btn_DateToday = button("btn_DateToday", QStringLiteral("היום"), ":/icons/date_today.svg", 152,
                         &Tmainform::btn_DateTodayClick);
  btn_DateToday->setEnabled(false);
  DatePanel->hide();
}

void Tmainform::BuildStatusBar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(19);
  StatusBar1->setSizeGripEnabled(true);
  for (int i = 0; i < 2; ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    StatusPanels[i] = panel;
  }
  StatusPanels[0]->setFixedWidth(150);
  // The status text is cut off in a narrow window rather than holding the window wide.
  StatusPanels[1]->setMinimumWidth(1);
  StatusBar1->addWidget(StatusPanels[0]);
  StatusBar1->addWidget(StatusPanels[1], 1);
  setStatusBar(StatusBar1);
}

void Tmainform::BuildDialogs() {
  using platform::FileDialog;
  dlg_OpenFile.kind = FileDialog::Kind::Open;
  dlg_OpenFile.filter = kFilterText;
  dlg_OpenFile.fileMustExist = true;

  dlg_LoadAscii.kind = FileDialog::Kind::Open;
  dlg_LoadAscii.title = QStringLiteral("טען קובץ ASCII");
  dlg_LoadAscii.filter = QStringLiteral("*.*|*.*|*.H*|*.H*|*.TXT|*.TXT");
  dlg_LoadAscii.fileMustExist = true;
  dlg_LoadAscii.folderMustExist = true;

  dlg_SaveFile.kind = FileDialog::Kind::Save;
  dlg_SaveFile.filter = kFilterText;
  dlg_SaveFile.overwritePrompt = true;
  dlg_SaveFile.folderMustExist = true;

  dlg_SaveAscii.kind = FileDialog::Kind::Save;
  dlg_SaveAscii.title = QStringLiteral("שמור קובץ ASCII");
  dlg_SaveAscii.overwritePrompt = true;
  dlg_SaveAscii.folderMustExist = true;

  dlg_Find = new platform::FindDialog(this);
  connect(dlg_Find, &platform::FindDialog::Find, this,
          [this] { Run([this] { dlg_FindFind(dlg_Find); }); });
  dlg_Replace = new platform::ReplaceDialog(this);
  connect(dlg_Replace, &platform::FindDialog::Find, this,
          [this] { Run([this] { dlg_FindFind(dlg_Replace); }); });
  connect(dlg_Replace, &platform::ReplaceDialog::Replace, this,
          [this] { Run(&Tmainform::dlg_ReplaceReplace); });
}
