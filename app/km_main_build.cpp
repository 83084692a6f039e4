// The window's components: menus, toolbar, calendar panel, status bar and common dialogs, in
// the order of the command table.
#include <QAction>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "app/km_main.h"
#include "platform/finddialog.h"
#include "platform/updown.h"

namespace {

// Shared by the ordinary open and save dialogs; dlg_LoadAscii has its own list and dlg_SaveAscii
// sets none.
const QString kFilterText = QStringLiteral("*.*|*.*|*.TXT|*.TXT");

// Pads the index to two digits, so 1 gives ":/icons/tb01.svg" and 13 gives ":/icons/tb13.svg"; the
// icon resources must be named that way.
QIcon Picture(int index) {
  return QIcon(QStringLiteral(":/icons/tb%1.svg").arg(index, 2, 10, QLatin1Char('0')));
}

// The date field as wide as its widest date in its format (every month, every day of the week)
// with the room of its frame and drop-down button, and never narrower than the design.
int DateFieldWidth(const QDateEdit* field) {
  // The measurement uses the field's own font, locale and display format, so all three must be set
  // before this is called; a later change of any of them needs a new measurement.
  const QFontMetrics metrics(field->font());
  int text = 0;
  // Seven consecutive days cover every day of the week, and 22 to 28 exist in every month and have
  // two digits each, so 84 strings stand for the whole year.
  for (int month = 1; month <= 12; ++month)
    for (int day = 22; day <= 28; ++day)
      text = std::max(text, metrics.horizontalAdvance(field->locale().toString(
                                QDate(2088, month, day), field->displayFormat())));
  // With its calendar popup the date field is drawn like an editable combo box, so the style is
  // asked for that control's size and adds its frame and arrow itself.
  QStyleOptionComboBox option;
  option.initFrom(field);
  option.editable = true;
  option.frame = field->hasFrame();
  // The room of the line edit's own margins and caret.
  const QSize contents(text + metrics.horizontalAdvance(u' ') + 6, field->height());
  // The design's 81 pixels are the lower bound: a styled width of 70 gives 81, one of 96 gives 96.
  return std::max(
      81, field->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, field).width());
}

// What a screen reader calls a button: its hint without the key in parentheses before it
// ("(Ctrl O) פתח" is "פתח"). The whole hint stays its description.
QString NameOfHint(const QString& hint) {
  // -1 stands both for a hint that does not begin with a parenthesis and for one that is never
  // closed; either way the whole hint becomes the name. Trimming takes off the one or two spaces
  // left after the key.
  const qsizetype close = hint.startsWith(u'(') ? hint.indexOf(u')') : -1;
  return (close < 0 ? hint : hint.mid(close + 1)).trimmed();
}

}  // namespace

// Makes one menu item and wires it to its handler through Run. The action belongs to the window
// and the menu shows it. A null handler leaves the wiring to the caller, as the recent files do,
// because their handler needs an index.
QAction* Tmainform::AddItem(QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& key, void (Tmainform::*handler)(), bool checkable) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  action->setCheckable(checkable);
  // An item without a key stays out of shortcutItems_, so HandleShortcut does not come across it.
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // Keys go through HandleShortcut, which applies the enabling rule first.
    action->setShortcutContext(Qt::WidgetShortcut);
    // The top menu is not known here, since the item may sit in a submenu; BuildMenus fills in the
    // null once the whole menu is built. HandleShortcut compares it with N3 to decide whether
    // UpdateMenus runs first.
    shortcutItems_.append({action, nullptr});
  }
  if (handler)
    connect(action, &QAction::triggered, this, [this, action, handler] {
      // Check marks are the handlers' business: undo the toolkit's own toggle first.
      if (action->isCheckable()) action->setChecked(!action->isChecked());
      // The handler finds the check mark as it was before the click and sets the new state itself.
      // Restoring the mark with setChecked does not emit triggered, so this does not call itself
      // again.
      Run(handler);
    });
  menu->addAction(action);
  return action;
}

// Describes the menu bar as a table and builds it in one loop, storing each menu and action in its
// window field through a member pointer. It has to run before anything reads those fields. Table
// order is the order on screen and also the order in which HandleShortcut searches, so of two
// items with the same key the earlier one would win.
void Tmainform::BuildMenus() {
  using T = Tmainform;
  // AddItem tests the key for emptiness, so this gives an item neither a shortcut nor an entry in
  // shortcutItems_.
  const QKeySequence none;
  // A menu item: its member, object name, caption, shortcut, handler and whether it carries a
  // check mark; a row without a caption is a separator.
  struct Item {
    QAction* T::*member;
    const char* name;
    QString caption = {};
    QKeySequence key = {};
    // Stays null in the separator rows, which do not go through AddItem.
    void (T::*handler)() = nullptr;
    bool checkMark = false;
  };
  // A menu of the menu bar; `updates`: opening it runs UpdateMenus.
  struct Menu {
    QMenu* T::*member;
    const char* name;
    QString title;
    // False for N3 alone, which matches HandleShortcut skipping UpdateMenus for that menu's keys.
    // An item in N3 whose state depends on UpdateMenus would need both places changed.
    bool updates;
    std::vector<Item> items;
  };
  // The table lasts as long as this call. The connections made from it copy the handler pointers
  // and hold no reference to a row.
  const Menu menus[] = {
      {&T::mnu_File,
       "mnu_File",
       QStringLiteral("&קובץ"),
       true,
       {
           // The recent files' submenu comes first (below).
           {&T::mnu_FileOpen, "mnu_FileOpen", QStringLiteral("&פתח"), Qt::CTRL | Qt::Key_O,
            &T::mnu_FileOpenClick},
           {&T::mnu_FileSave, "mnu_FileSave", QStringLiteral("&שמור"), Qt::CTRL | Qt::Key_S,
            &T::mnu_FileSaveClick},
           {&T::mnu_SaveAs, "mnu_SaveAs", QStringLiteral("שמור &בשם"), Qt::CTRL | Qt::Key_W,
            &T::mnu_SaveAsClick},
           {&T::mnu_FileNew, "mnu_FileNew", QStringLiteral("&חדש"), none, &T::mnu_FileNewClick},
           {&T::mnu_LoadAscii, "mnu_LoadAscii", QStringLiteral("&טעו קובץ ASCII"),
            Qt::CTRL | Qt::Key_L, &T::mnu_LoadAsciiClick},
           {&T::mnu_SaveAscii, "mnu_SaveAscii", QStringLiteral("שמור קובץ ASCII"), none,
            &T::mnu_SaveAsciiClick},
           {&T::N2, "N2"},
           {&T::mnu_Print, "mnu_Print", QStringLiteral("&הדפסה"), Qt::CTRL | Qt::Key_P,
            &T::mnu_PrintClick},
           {&T::mnu_WindowNew, "mnu_WindowNew", QStringLiteral("חלון &נוסף"), Qt::CTRL | Qt::Key_N,
            &T::mnu_WindowNewClick},
           {&T::mnu_Explore, "mnu_Explore", QStringLiteral("&סייר"), Qt::CTRL | Qt::Key_E,
            &T::mnu_ExploreClick},
           {&T::mnu_Quit, "mnu_Quit", QStringLiteral("&יציאה"), Qt::CTRL | Qt::Key_Q,
            &T::mnu_QuitClick},
       }},
      {&T::N10,
       "N10",
       QStringLiteral("&עריכה"),
       true,
       {
           {&T::mnu_Undo, "mnu_Undo", QStringLiteral("&בטל"), Qt::CTRL | Qt::Key_Z,
            &T::mnu_UndoClick},
           {&T::mnu_Cut, "mnu_Cut", QStringLiteral("&גזור"), Qt::CTRL | Qt::Key_X,
            &T::mnu_CutClick},
           {&T::mnu_Copy, "mnu_Copy", QStringLiteral("&העתק"), Qt::CTRL | Qt::Key_C,
            &T::mnu_CopyClick},
           {&T::mnu_Paste, "mnu_Paste", QStringLiteral("ה&דבק"), Qt::CTRL | Qt::Key_V,
            &T::mnu_PasteClick},
           {&T::mnu_SellectAll, "mnu_SellectAll", QStringLiteral("בחר ה&כל"), Qt::CTRL | Qt::Key_A,
            &T::mnu_SellectAllClick},
           {&T::mnu_DelWord, "mnu_DelWord", QStringLiteral("מחק מילה"), Qt::CTRL | Qt::Key_T,
            &T::mnu_DelWordClick},
           {&T::mnu_DelLine, "mnu_DelLine", QStringLiteral("מחק שורה"), Qt::CTRL | Qt::Key_Y,
            &T::mnu_DelLineClick},
           {&T::N17, "N17"},  // disabled (below)
           {&T::mnu_Date, "mnu_Date", QStringLiteral("&תאריך ושעה"), Qt::Key_F5, &T::mnu_DateClick},
           {&T::mnu_Calendar, "mnu_Calendar", QStringLiteral("&לוח שנה"), Qt::Key_F6,
            &T::mnu_CalendarClick, true},
           {&T::mnu_HebReverse, "mnu_HebReverse", QStringLiteral("הפוך עברית"), none,
            &T::mnu_HebReverseClick},
       }},
      {&T::N1,
       "N1",
       QStringLiteral("&תצוגה"),
       true,
       {
           {&T::mnu_Zoom, "mnu_Zoom", QStringLiteral("חלון/&מסך מלא"), Qt::CTRL | Qt::Key_M,
            &T::mnu_ZoomClick},
           {&T::mnu_FontDlg, "mnu_FontDlg", QStringLiteral("&גופן ..."), none,
            &T::mnu_FontDlgClick},
           {&T::mnu_FontProp, "mnu_FontProp", QStringLiteral("גופן במרווח &יחסי"), Qt::Key_F7,
            &T::mnu_FontPropClick, true},
           {&T::mnu_Wrap, "mnu_Wrap", QStringLiteral("גלישת &שורות"), Qt::Key_F8, &T::mnu_WrapClick,
            true},
           {&T::mnu_AutoWidth, "mnu_AutoWidth", QStringLiteral("התאמת רוחב תצוגה בטעינת מסמך"),
            none, &T::mnu_AutoWidthClick, true},
           {&T::mnu_EditEng, "mnu_EditEng", QStringLiteral("&אנגלית  (משמאל לימין)"), none,
            &T::mnu_EditEngClick},
           {&T::mnu_EditHeb, "mnu_EditHeb", QStringLiteral("&עברית  (מימין לשמאל)"), none,
            &T::mnu_EditHebClick},
           {&T::mnu_Refresh, "mnu_Refresh", QStringLiteral("&רענן תצוגה"), Qt::Key_F12,
            &T::mnu_RefreshClick},
       }},
      {&T::N18,
       "N18",
       QStringLiteral("&חיפוש"),
       true,
       {
           {&T::mnu_Find, "mnu_Find", QStringLiteral("&חפש"), Qt::CTRL | Qt::Key_F,
            &T::mnu_FindClick},
           {&T::mnu_Next, "mnu_Next", QStringLiteral("חפש את ה&בא"), Qt::Key_F3, &T::mnu_NextClick},
           {&T::mnu_Replace, "mnu_Replace", QStringLiteral("&החלף"), Qt::CTRL | Qt::Key_R,
            &T::mnu_ReplaceClick},
           {&T::mnu_SearchFiles, "mnu_SearchFiles", QStringLiteral("חפש טקסט ב&קבצים"),
            Qt::CTRL | Qt::Key_G, &T::mnu_SearchFilesClick},
       }},
      {&T::N3,
       "N3",
       QStringLiteral("&אפשרויות"),
       false,
       {
           {&T::mnu_optSaveOnExit, "mnu_optSaveOnExit", QStringLiteral("שמור הגדרות ב&יציאה"), none,
            &T::mnu_optSaveOnExitClick, true},
           {&T::mnu_optSaveNow, "mnu_optSaveNow", QStringLiteral("&שמור הגדרות עכשיו"), none,
            &T::mnu_optSaveNowClick},
           {&T::mnu_OptEdit, "mnu_OptEdit", QStringLiteral("&ערוך קובץ הגדרות"), none,
            &T::mnu_OptEditClick},
           {&T::N4, "N4"},
           {&T::mnu_AskSaveOnExit, "mnu_AskSaveOnExit", QStringLiteral("&בדוק שמירת שנויים"), none,
            &T::mnu_AskSaveOnExitClick, true},
       }},
      {&T::N22,
       "N22",
       QStringLiteral("ע&זרה"),
       true,
       {
           {&T::mnu_ReadMe, "mnu_ReadMe", QStringLiteral("&קראותי"), Qt::Key_F1,
            &T::mnu_ReadMeClick},
           {&T::mnu_about, "mnu_about", QStringLiteral("&אודות"), none, &T::mnu_aboutClick},
       }},
  };

  // The recent files: mnu_lf1 to mnu_lf8 in their submenu, each opening its own entry.
  const auto addRecentFiles = [this] {
    // Needs mnu_File, so the loop below assigns the menu's field before it calls this, and calls
    // this before adding the table's rows so that the submenu comes first.
    mnu_lastfiles = mnu_File->addMenu(QStringLiteral("&קבצים אחרונים"));
    mnu_lastfiles->setObjectName(QStringLiteral("mnu_lastfiles"));
    for (int i = 0; i < 8; ++i) {
      // The buffer has to outlive the AddItem call, which copies the characters into the object
      // name.
      const QByteArray name = "mnu_lf" + QByteArray::number(i + 1);
      // For i = 0 this makes mnu_lf1 with Ctrl+1, for i = 7 mnu_lf8 with Ctrl+8; Qt's digit key
      // codes follow one another, so adding i is enough.
      mnu_lf[i] = AddItem(mnu_lastfiles, name.constData(), QStringLiteral("&%1. ").arg(i + 1),
                          QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), nullptr);
      // The index is captured by value in both lambdas, so each item passes on its own number from
      // 0 to 7 long after the loop has ended.
      connect(mnu_lf[i], &QAction::triggered, this,
              [this, i] { Run([this, i] { RecentFileClick(i); }); });
    }
  };
  for (const Menu& m : menus) {
    QMenu* menu = this->*m.member = menuBar()->addMenu(m.title);
    menu->setObjectName(QLatin1String(m.name));
    // Covers menus opened with the mouse or by Alt keys; a shortcut opens no menu, so
    // HandleShortcut runs UpdateMenus itself. Either way Undo, Cut and Find next have their
    // current state before they can be chosen.
    if (m.updates) connect(menu, &QMenu::aboutToShow, this, [this] { Run(&T::UpdateMenus); });
    // The recent items enter shortcutItems_ here, while mnu_File is the current menu, so the loop
    // at the end gives them mnu_File as top menu and not their submenu.
    if (m.member == &T::mnu_File) addRecentFiles();
    for (const Item& item : m.items) {
      // A caption left out by mistake would therefore turn a command into a separator, with its
      // key and handler ignored.
      if (item.caption.isEmpty()) {
        this->*item.member = menu->addSeparator();
        (this->*item.member)->setObjectName(QLatin1String(item.name));
      } else {
        this->*item.member =
            AddItem(menu, item.name, item.caption, item.key, item.handler, item.checkMark);
      }
    }
    // The shortcut keys of this menu's items run its click event first.
    for (ShortcutItem& s : shortcutItems_)
      if (!s.topMenu) s.topMenu = menu;
  }
  N17->setEnabled(false);
}

// Adds a command button at the end of the toolbar, so the order of calls is the order on the bar.
// ToolBar1 must exist already, as it is the button's parent.
QToolButton* Tmainform::AddButton(const char* name, const QString& hint, int picture,
                                  void (Tmainform::*handler)()) {
  auto* button = new QToolButton(ToolBar1);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  button->setAccessibleName(NameOfHint(hint));
  button->setIcon(Picture(picture));
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(23, 25);
  // Starts flat, in agreement with toolBarFlat_, which starts true.
  button->setAutoRaise(true);
  // Without this a click could take the keyboard focus away from the editor, on whose caret and
  // selection most of these commands work.
  button->setFocusPolicy(Qt::NoFocus);
  // The handler runs directly and not through the menu item, so the item's enabled state does not
  // hold it back. A handler must itself cope with, say, an empty selection.
  connect(button, &QToolButton::clicked, this, [this, handler] { Run(handler); });
  ToolBar1->addWidget(button);
  commandButtons_.append(button);
  return button;
}

// An empty widget of fixed size serves as the space between groups, because BuildToolBar sets the
// layout's own spacing to 0.
void Tmainform::AddGap(int width) {
  auto* gap = new QWidget(ToolBar1);
  gap->setFixedSize(width, 25);
  ToolBar1->addWidget(gap);
}

// Builds the bar from left-over-free fixed sizes: the size arrows take 10 pixels, 17 buttons take
// 23 each (391) and the gaps 72, together 473 before anything the style adds. FormCreate makes the
// window at least 500 wide, so a new button or gap uses up that small reserve.
void Tmainform::BuildToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  // QMainWindow offers this action in its context menu; hidden, it gives no way to switch the
  // toolbar off.
  ToolBar1->toggleViewAction()->setVisible(false);
  // Unlike NoContextMenu, this keeps a right click from being passed on to the main window, which
  // would answer with its own menu.
  ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  ToolBar1->setIconSize(QSize(16, 16));
  // The 25 pixels of the buttons and gaps plus the margins of 1 above and 1 below set on the
  // layout; change these together.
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
  // The signal hands over a direction, not a position, and udFontSizeClick works from that.
  connect(udFontSize, &platform::UpDown::Clicked, this,
          [this](bool up) { Run([this, up] { udFontSizeClick(up); }); });
  ToolBar1->addWidget(udFontSize);
  AddGap(7);
  // The picture number names an icon file and says nothing about position: the first button uses
  // 13, and 10 is not used.
  tb_English = AddButton("tb_English", QStringLiteral("(Ctrl Shift) אנגלית"), 13,
                         &Tmainform::mnu_EditEngClick);
  tb_Hebrew = AddButton("tb_Hebrew", QStringLiteral("(Ctrl Shift) עברית"), 14,
                        &Tmainform::mnu_EditHebClick);
  btn_AltShift = AddButton("btn_AltShift", QStringLiteral("(Alt Shift)  החלף שפה"), 15,
                           &Tmainform::btn_AltShiftClick);
  AddGap(11);
  // The key in a hint is plain text. A shortcut changed in the table of BuildMenus has to be
  // changed in the hint as well.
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
  // The connection below comes after the one made in AddButton, and Qt calls slots in the order of
  // connection, so mnu_CalendarClick has finished when the check mark is copied. In the other
  // order the button would show the state before the click.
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

// Lays out the panel by coordinates, without a layout, so each position has to be worked out here.
// The constructor puts the finished panel above the editor, and must therefore call this before it
// fills the column.
void Tmainform::BuildDatePanel() {
  DatePanel = new QWidget(this);
  DatePanel->setObjectName(QStringLiteral("DatePanel"));
  // Holds the buttons' full height of 25, and the field's 21 with 2 pixels above and 2 below.
  DatePanel->setFixedHeight(25);
  // The date is given before dateChanged is connected, so building the panel does not run
  // DateTimePicker1Change.
  DateTimePicker1 = new QDateEdit(QDate::currentDate(), DatePanel);
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker1->setCalendarPopup(true);
  // Must come before DateFieldWidth, which measures dates in this format.
  DateTimePicker1->setDisplayFormat(DateTimePicker1->locale().dateFormat(QLocale::ShortFormat));
  DateTimePicker1->setToolTip(QStringLiteral("בחר תאריך"));
  DateTimePicker1->setAccessibleName(DateTimePicker1->toolTip());
  DateTimePicker1->setGeometry(32, 2, 81, 21);
  // Replaces the design width of 81 just set; the left edge stays at 32, so any extra width moves
  // the right edge, from which the buttons are placed.
  DateTimePicker1->setFixedWidth(DateFieldWidth(DateTimePicker1));
  // The field's background is the panel's.
  QPalette colours = DateTimePicker1->palette();
  colours.setColor(QPalette::Base, DatePanel->palette().color(QPalette::Window));
  DateTimePicker1->setPalette(colours);
  connect(DateTimePicker1, &QDateEdit::dateChanged, this,
          [this] { Run(&Tmainform::DateTimePicker1Change); });
  auto button = [this](const char* name, const QString& hint, const char* picture, int x,
                       void (Tmainform::*handler)()) {
    // Panel buttons are not added to commandButtons_, so what is done to that list does not reach
    // them.
    auto* b = new QToolButton(DatePanel);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAccessibleName(NameOfHint(hint));
    b->setIcon(QIcon(QLatin1String(picture)));
    b->setGeometry(x, 0, 25, 25);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, handler] { Run(handler); });
    return b;
  };
  // The buttons keep their design distances from the field's right edge (113 in the design).
  const int shift = DateTimePicker1->geometry().right() + 1 - 113;
  // QRect's right() is the last pixel inside, hence the + 1. A field 81 wide ends at 32 + 81 = 113
  // and gives a shift of 0, with this button at 120; one 100 wide gives a shift of 19, with the
  // buttons at 139 and 171.
  btn_DateInsert = button("btn_DateInsert", QStringLiteral("הכנס תאריך למסמך"),
                          ":/icons/date_insert.svg", 120 + shift, &Tmainform::btn_DateInsertClick);
  btn_DateToday = button("btn_DateToday", QStringLiteral("היום"), ":/icons/date_today.svg",
                         152 + shift, &Tmainform::btn_DateTodayClick);
  // The field holds the current date at this point, so there is nothing for the button to change
  // yet.
  btn_DateToday->setEnabled(false);
  // Hidden explicitly, so showing the window does not show the panel too; this agrees with
  // mnu_Calendar, which starts unchecked.
  DatePanel->hide();
}

// Fills StatusPanels, which FormCreate and SetStatusText use without a check, so it has to run
// before either of them.
void Tmainform::BuildStatusBar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(19);
  StatusBar1->setSizeGripEnabled(true);
  for (int i = 0; i < 2; ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    // Right whatever the text's direction: without AlignAbsolute a Hebrew text flips it to the
    // left.
    panel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // With QLabel's automatic detection, a text that looks like markup would be formatted instead
    // of shown as it is.
    panel->setTextFormat(Qt::PlainText);
    StatusPanels[i] = panel;
  }
  StatusPanels[0]->setFixedWidth(150);
  // The status text is cut off in a narrow window rather than holding the window wide.
  StatusPanels[1]->setMinimumWidth(1);
  StatusBar1->addWidget(StatusPanels[0]);
  // The stretch of 1 gives this panel the width that the fixed 150 of the first one leaves over.
  StatusBar1->addWidget(StatusPanels[1], 1);
  setStatusBar(StatusBar1);
}

// Sets up the file dialogs, which are plain members holding options, and creates the find and
// replace dialogs as children of the window. FormCreate moves those two and UpdateMenus asks
// dlg_Find for its text, so both must exist before either runs.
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
  // Both dialogs share dlg_FindFind and pass themselves along, so the search can tell which one's
  // Find next was pressed.
  connect(dlg_Find, &platform::FindDialog::Find, this,
          [this] { Run([this] { dlg_FindFind(dlg_Find); }); });
  dlg_Replace = new platform::ReplaceDialog(this);
  // Find is declared in FindDialog and inherited by ReplaceDialog, so the base class's signal is
  // named here, while Replace below is the derived class's own.
  connect(dlg_Replace, &platform::FindDialog::Find, this,
          [this] { Run([this] { dlg_FindFind(dlg_Replace); }); });
  connect(dlg_Replace, &platform::ReplaceDialog::Replace, this,
          [this] { Run(&Tmainform::dlg_ReplaceReplace); });
}
