#pragma once
// The main window: layout, menus, toolbar, status bar, and the command handlers.
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>

#include "hebrew/km_ascii.h"
#include "platform/dialogs.h"
#include "platform/linelist.h"

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace platform {
class Memo;
class UpDown;
}  // namespace platform

class Tmainform : public QMainWindow {
  Q_OBJECT

 public:
  explicit Tmainform(QWidget* parent = nullptr);
  ~Tmainform() override;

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
  QString FIniName;
  bool FFirstShow = false;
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
  QString FFileName;
  void SetFileName(const QString& name);
  void AskSaveChanges(bool& goOn);
  void OpenDocument(const QString& name);
  void mnu_FileOpenClick();
  void mnu_FileSaveClick();
  void mnu_SaveAsClick();
  void mnu_FileNewClick();
  void mnu_QuitClick();
  void Memo1Change();

  // Direction, detection, DOS Hebrew (km_main_dos.cpp).
  void DetectLanguage();
  void mnu_LoadAsciiClick();
  void mnu_SaveAsciiClick();
  void mnu_HebReverseClick();
  void mnu_EditEngClick();
  void mnu_EditHebClick();
  void btn_AltShiftClick();

  // Editing commands and the calendar panel (km_main_edit.cpp).
  void mnu_UndoClick();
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
  bool FAutoWidth = false;
  // The toolbar's command buttons flat (the design) or raised.
  bool ToolBarFlat() const { return toolBarFlat_; }
  void SetToolBarFlat(bool flat);
  void ChangeFontSize(int delta);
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

  // Find and replace (km_main_find.cpp).
  // The find dialog's search text (the find and replace dialogs keep it).
  QString FindText;
  void mnu_FindClick();
  void mnu_NextClick();
  void mnu_ReplaceClick();

  // Recent files (km_main_recent.cpp).
  void InitRecentFiles();
  void AddRecentFile(const QString& name);
  void RecentFileClick(int index);

  // Settings and the Options menu (km_main_options.cpp).
  void LoadSettings();
  void SaveSettings();
  void mnu_optSaveOnExitClick();
  void mnu_optSaveNowClick();
  void mnu_OptEditClick();
  void mnu_AskSaveOnExitClick();

  // Printing (km_main_print.cpp).
  void mnu_PrintClick();

  // Help and about (km_main_help.cpp).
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
  // km_main.cpp
  void Run(void (Tmainform::*handler)());
  void Run(const std::function<void()>& handler);
  bool HandleShortcut(QKeyEvent* event);
  // km_main_file.cpp
  bool WriteDocument(const QString& name);
  void OfferWordPad(const QString& name);
  // km_main_dos.cpp: sets the direction of the choice and refills the editor with Memo2's lines
  // converted.
  void ConvertMemo2Into(TConversion choice);

  QList<ShortcutItem> shortcutItems_;
  QList<QToolButton*> commandButtons_;  // the toolbar's buttons that run commands
  bool toolBarFlat_ = true;
  bool closing_ = false;
};

// The one main window of the process.
extern Tmainform* mainform;
