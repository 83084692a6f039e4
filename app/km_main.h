#pragma once
// The main window: layout, menus, toolbar, status bar, and the command handlers.
#include <QColor>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <future>
#include <optional>

#include "hebrew/km_ascii.h"
#include "platform/dialogs.h"
#include "platform/document.h"
#include "platform/linelist.h"
#include "platform/textcodec.h"

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace platform {
class FindDialog;
class Memo;
class ReplaceDialog;
class UpDown;
}  // namespace platform

class Tmainform : public QMainWindow {
  Q_OBJECT

 public:
  explicit Tmainform(QWidget* parent = nullptr);
  ~Tmainform() override;

  // What tests set and read of the window's private state (tests/support/mainform_seam.h).
  class TestSeam;

  // Components, named as in the window's design (km_main_build.cpp).
  platform::Memo* Memo1 = nullptr;
  platform::LineList Memo2;
  QToolBar* ToolBar1 = nullptr;
  QWidget* DatePanel = nullptr;
  QDateEdit* DateTimePicker1 = nullptr;
  QToolButton* btn_DateInsert = nullptr;
  QToolButton* btn_DateToday = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  std::array<QLabel*, 2> StatusPanels{};
  platform::UpDown* udFontSize = nullptr;

  QMenu* mnu_File = nullptr;
  QMenu* mnu_lastfiles = nullptr;
  std::array<QAction*, 8> mnu_lf{};
  QAction *mnu_FileOpen, *mnu_FileSave, *mnu_SaveAs, *mnu_FileNew, *mnu_LoadAscii, *mnu_SaveAscii,
      *N2, *mnu_Print, *mnu_WindowNew, *mnu_Explore, *mnu_Quit;
  QMenu* N10 = nullptr;
  QAction *mnu_Undo, *mnu_Cut, *mnu_Copy, *mnu_Paste, *mnu_SellectAll, *mnu_DelWord, *mnu_DelLine,
      *N17, *mnu_Date, *mnu_Calendar, *mnu_HebReverse;
  QMenu* N1 = nullptr;
  QAction *mnu_Zoom, *mnu_FontDlg, *mnu_FontProp, *mnu_Wrap, *mnu_AutoWidth, *mnu_EditEng,
      *mnu_EditHeb, *mnu_Refresh;
  QMenu* N18 = nullptr;
  QAction *mnu_Find, *mnu_Next, *mnu_Replace, *mnu_SearchFiles;
  QMenu* N3 = nullptr;
  QAction *mnu_optSaveOnExit, *mnu_optSaveNow, *mnu_OptEdit, *N4, *mnu_AskSaveOnExit;
  QMenu* N22 = nullptr;
  QAction *mnu_ReadMe, *mnu_about;

  QToolButton *tb_English, *tb_Hebrew, *btn_AltShift, *tb_FileOpen, *tb_FileSave, *tb_Print,
      *btn_NewWindow, *tb_Explore, *tb_Undo, *tb_Cut, *tb_Copy, *tb_Paste, *tb_Today, *tb_Calendar,
      *tb_Find, *tb_Next, *tb_Replace;

  platform::FileDialog dlg_OpenFile, dlg_LoadAscii, dlg_SaveFile, dlg_SaveAscii;

  // Every menu item with a shortcut, in menu order: what the key-press rule walks.
  struct ShortcutItem {
    QAction* action;
    QMenu* topMenu;  // the enclosing top-level menu
  };
  const QList<ShortcutItem>& ShortcutItems() const { return shortcutItems_; }

  // Window, dispatcher, menu state and status (km_main.cpp).
  // The credit line of the status bar.
  static QString CreditLine();
  void SetStatusText(const QString& text);
  void UpdateMenus();
  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void FormClose();
  void FormActivate();
  void FormResize();

  // Document commands (km_main_file.cpp).
  // The current document's file name as it was handed over; empty while untitled.
  const platform::NativePath& FFileName() const { return document_.fileName; }
  // Names are shown with the replacement character for bytes that are not UTF-8.
  void SetFileName(const platform::NativePath& name);
  void SetFileName(const QString& name);
  // Shown in status panel 0 when it is another than Windows-1255 with CR LF.
  void SetDocumentForm(const platform::DocumentForm& form);
  void AskSaveChanges(bool& goOn);
  void OpenDocument(const platform::NativePath& name);
  void OpenDocument(const QString& name);
  void mnu_FileOpenClick();
  void mnu_FileSaveClick();
  void mnu_SaveAsClick();
  void mnu_FileNewClick();
  void mnu_QuitClick();
  void Memo1Change();

  // Detection, DOS Hebrew (km_main_dos.cpp).
  // Sets the direction from the letters of the editor's first lines; for DOS Hebrew text (which
  // `mayBeDos` false rules out) asks how to convert it and converts every line.
  void DetectLanguage(bool mayBeDos = true);
  // Whether a loaded text, not yet in the editor, is DOS Hebrew by the same count.
  bool IsDosOnOpen(const QByteArray& text) const;
  // Shows such a text in the editor as it is, while the question is asked, and starts its
  // conversion to right to left (the question's first answer) on other threads, the future
  // returned (not valid where no thread could be had). Throws CapacityError, showing nothing,
  // when the text would not fit converted or as it is.
  std::future<QByteArray> ShowDosPreview(const QByteArray& text);
  // Asks how to convert such a text and places it, converted or not, in the editor, with the
  // automatic width (PlaceOpenedText); `rightToLeft` is the preview's conversion.
  void ConvertOnOpen(const QByteArray& text, std::future<QByteArray> rightToLeft);
  void mnu_LoadAsciiClick();
  void mnu_SaveAsciiClick();
  void mnu_HebReverseClick();

  // Direction commands (km_main_direction.cpp).
  void mnu_EditEngClick();
  void mnu_EditHebClick();
  void btn_AltShiftClick();
  // The start-up switch: US English while the editor reads left to right.
  void StartKeyboardLayout();

  // Editing commands and the calendar panel (km_main_edit.cpp).
  void mnu_UndoClick();
  // Ctrl+Shift+Z, which no menu item carries: what Undo took back, done again.
  void RedoKeyPress();
  void mnu_CutClick();
  void mnu_CopyClick();
  void mnu_PasteClick();
  void mnu_SellectAllClick();
  void mnu_DelWordClick();
  void mnu_DelLineClick();
  void mnu_DateClick();
  void mnu_CalendarClick();
  void DateTimePicker1Change();
  void btn_DateInsertClick();
  void btn_DateTodayClick();
  // Enter inserts the date, Esc closes the panel; either is swallowed (set to the null character).
  void DateTimePicker1KeyPress(QChar& key);

  // View commands and the automatic width (km_main_view.cpp).
  // The toolbar's command buttons flat (the design) or raised.
  bool ToolBarFlat() const { return toolBarFlat_; }
  void SetToolBarFlat(bool flat);
  void ChangeFontSize(int delta);
  // The window widened to the editor's widest line, as far as the screen allows; word wrap
  // switched on when the screen is too narrow. An open calls it as it places the text
  // (PlaceOpenedText).
  void AdjustWidth();
  void mnu_ZoomClick();
  void mnu_FontDlgClick();
  void mnu_FontPropClick();
  void mnu_WrapClick();
  void mnu_AutoWidthClick();
  void mnu_RefreshClick();
  void udFontSizeClick(bool up);
  void ToolBar1DblClick();
  void Memo1DblClick();
  void Memo1KeyPress(QChar& key);
  // The wheel with Ctrl over the editor: each notch away from the person is the size's up arrow,
  // each towards it the down arrow.
  void Memo1MouseWheel(int notches);

  // Find and replace (km_main_find.cpp).
  // Modeless, created hidden with the window; their texts and options last for the run.
  platform::FindDialog* dlg_Find = nullptr;
  platform::ReplaceDialog* dlg_Replace = nullptr;
  void mnu_FindClick();
  void mnu_NextClick();
  void mnu_ReplaceClick();
  // `sender` is the dialog whose Find next was pressed (dlg_Find for Find next).
  void dlg_FindFind(platform::FindDialog* sender);
  void dlg_ReplaceReplace();

  // Recent files (km_main_recent.cpp).
  void InitRecentFiles();
  void AddRecentFile(const platform::NativePath& name);
  void AddRecentFile(const QString& name);
  void SetRecentItem(int i, const platform::NativePath& path);
  // The paths of the items in use, newest first, and the same as shown.
  QList<platform::NativePath> RecentPaths() const;
  QStringList RecentFiles() const;
  // index 0 to 7: the item mnu_lf<index + 1>.
  void RecentFileClick(int index);

  // Settings and the Options menu (km_main_options.cpp).
  // The settings file of the running executable: beside it, or in the user's configuration
  // folder when an installed program may not write there.
  static QString IniNameForExecutable();
  void LoadSettings();
  void SaveSettings();
  // Place and size of the window's outer frame, as the settings file holds them; a value not
  // given stays as the window has it. A place that cannot be shown is made one that can
  // (km_geometry::OnScreens). (km_main_place.cpp)
  struct StoredPlace {
    std::optional<int> left, top, width, height;
  };
  void SetStoredPlace(const StoredPlace& stored);
  void SetOuterGeometry(const QRect& outer);  // all four
  void mnu_optSaveOnExitClick();
  void mnu_optSaveNowClick();
  void mnu_OptEditClick();
  void mnu_AskSaveOnExitClick();

  // Printing (km_main_print.cpp).
  void mnu_PrintClick();

  // Help and about (km_main_help.cpp).
  // The about box's six lines, separated by CR.
  static QString AboutText();
  void mnu_ReadMeClick();
  void mnu_aboutClick();

  // Other programs (km_main_shell.cpp).
  void mnu_WindowNewClick();
  void mnu_ExploreClick();
  void mnu_SearchFilesClick();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // km_main_build.cpp
  void BuildMenus();
  void BuildToolBar();
  void BuildDatePanel();
  void BuildStatusBar();
  void BuildDialogs();
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                   void (Tmainform::*handler)(), bool checkable = false);
  QToolButton* AddButton(const char* name, const QString& hint, int picture,
                         void (Tmainform::*handler)());
  void AddGap(int width);
  // km_main.cpp. Run: a handler through the dispatcher; false when an error ended it.
  bool Run(void (Tmainform::*handler)());
  bool Run(const std::function<void()>& handler);
  bool HandleShortcut(QKeyEvent* event);
  // The name the editor has for a screen reader: "מסמך" and the document's name.
  void NameEditor();
  // km_main_direction.cpp: where the desktop chooses the keyboard layout (Wayland), says so in
  // the status text, the first time only, and returns true.
  bool SayDesktopChoosesLayout();
  bool layoutNoteSaid_ = false;
  // km_main_file.cpp
  bool WriteDocument(const platform::NativePath& name);
  // km_main_recovery.cpp: a modified text written to a new recovery file before it is
  // discarded unsaved. True when it is kept (or there is nothing to keep); false when it could
  // not be written and the person chose to keep the window open with the text.
  bool KeepRecoveryCopy();
  // Whether to write over the file although another program changed it since it was loaded or
  // saved (true when it did not change).
  bool AskOverwriteChanged(const platform::NativePath& name);
  void OfferWordPad(const QString& name);
  // km_main_dos.cpp: sets the direction of the choice and refills the editor with the lines of
  // `text` converted.
  void ConvertInto(const QByteArray& text, TConversion choice);
  // km_main_view.cpp: the text of a file being opened placed in the editor, then AdjustWidth
  // when FAutoWidth. Throws CapacityError, changing nothing, when the text cannot fit.
  void PlaceOpenedText(const QByteArray& text, bool lfBreaksOnly = false);
  // AdjustWidth's widening for a widest line wider than the editor's client width.
  void WidenFor(int widest, int client);
  // km_main_place.cpp: the window widened until its own width (without the frame) is at least
  // `innerWidth`, as far as the screen allows.
  void WidenWindow(int innerWidth);

  // The settings file (km_main_options.cpp).
  QString FIniName;
  // The settings are loaded on the first show (km_main.cpp).
  bool FFirstShow = false;
  // The document's file (km_main_file.cpp).
  platform::Document document_;
  // km_main_recovery.cpp: the text as it is now is in a recovery file.
  bool recoveryKept_ = false;
  // km_main_view.cpp: the width is adjusted on opening.
  bool FAutoWidth = false;
  // km_main_recent.cpp: FRecent[1] to FRecent[8] are mnu_lf1 to mnu_lf8 (FRecent[0] is not
  // used); an item in use is visible and enabled and holds its path as its data.
  std::array<QAction*, 9> FRecent{};
  // km_main_options.cpp: FontColor as last read (0x00BBGGRR, or 0x80000000 plus a system-colour
  // index) and the colour it gave: an unchanged colour is written back as it was read.
  qint32 FFontColor = qint32(0x80000008);
  QColor FFontColorShown;

  QList<ShortcutItem> shortcutItems_;
  QList<QToolButton*> commandButtons_;  // the toolbar's buttons that run commands
  bool toolBarFlat_ = true;
  // km_main_place.cpp: the place asked for, applied again once the frame is known.
  struct PendingPlace {
    bool active = false;
    StoredPlace stored;
    QSize inner;          // the window's size where no stored value replaces it
    int neededInner = 0;  // the width the automatic width asked for; 0 for none
    QSize placed;         // the size last given, to notice another change
  };
  void PlaceWindow();
  void FitOuterGeometry();
  PendingPlace place_;
  bool closing_ = false;
};

// The one main window of the process.
extern Tmainform* mainform;
