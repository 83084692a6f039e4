// Editing commands and the calendar panel.
#include <QDate>
#include <QDateEdit>
#include <QLocale>
#include <QTime>
#include <QToolButton>

#include "app/km_main.h"
#include "platform/memo.h"
#include "platform/textcodec.h"
#include "util/km_util.h"
#include "util/km_util_text.h"

namespace {

// Text from the system enters the editor as typed text does: what the code page cannot hold
// becomes '?'.
QByteArray AsDocumentText(const QString& text) {
  return platform::EncodeText(platform::FilterIncoming(text));
}

QString ShortDate(const QDate& date) {
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

// The long time format with hours, minutes and seconds; Qt's adds the time zone, which goes.
QString LongTime(const QTime& time) {
  const QString format = QString::fromStdString(
      km_util::WithoutTimeZone(QLocale::system().timeFormat(QLocale::LongFormat).toStdString()));
  return QLocale::system().toString(time, format);
}

// The selection becomes the empty range at its start, scrolled into view.
void CollapseSelection(platform::Memo* memo) { memo->SetSelection(memo->SelStart(), 0); }

}  // namespace

void Tmainform::mnu_UndoClick() { Memo1->Undo(); }
void Tmainform::RedoKeyPress() { Memo1->Redo(); }
void Tmainform::mnu_CutClick() { Memo1->CutToClipboard(); }

void Tmainform::mnu_CopyClick() {
  if (Memo1->SelLength() == 0) Memo1->SelectAll();
  Memo1->CopyToClipboard();
}

void Tmainform::mnu_PasteClick() { Memo1->PasteFromClipboard(); }
void Tmainform::mnu_SellectAllClick() { Memo1->SelectAll(); }

void Tmainform::mnu_DelWordClick() {
  if (Memo1->SelLength() > 0)
    CollapseSelection(Memo1);
  else
    km_util::DeleteWordAtCaret(Memo1);
}

void Tmainform::mnu_DelLineClick() {
  if (Memo1->SelLength() > 0) {
    CollapseSelection(Memo1);
    return;
  }
  // The whole text line of the caret, whether or not word wrap shows it as several.
  const platform::Memo::LineSpan line = Memo1->LineBounds(km_util::CaretLine(Memo1));
  if (line.length + line.breakLength == 0) return;  // the empty line after a final line break
  Memo1->SetSelection(line.start, line.length + line.breakLength);
  Memo1->ReplaceSelection(QByteArray(), false);
}

void Tmainform::mnu_DateClick() {
  const QDateTime now = QDateTime::currentDateTime();
  const QString text =
      u' ' + ShortDate(now.date()) + QStringLiteral("   ") + LongTime(now.time()) + u' ';
  Memo1->ReplaceSelection(AsDocumentText(text), false);
  Memo1->ScrollToCaret();
}

// ---------------------------------------------------------------------------------------------
// Calendar panel

void Tmainform::mnu_CalendarClick() {
  const bool shown = DatePanel->isHidden();
  DatePanel->setVisible(shown);
  mnu_Calendar->setChecked(shown);
  tb_Calendar->setChecked(shown);
  if (shown) {
    DateTimePicker1->setFocus();
    btn_DateTodayClick();
  } else {
    Memo1->setFocus();
  }
}

void Tmainform::btn_DateTodayClick() {
  DateTimePicker1->setDate(QDate::currentDate());
  btn_DateToday->setEnabled(false);
}

void Tmainform::DateTimePicker1Change() { btn_DateToday->setEnabled(true); }

void Tmainform::btn_DateInsertClick() {
  CollapseSelection(Memo1);
  const QString text = u' ' + ShortDate(DateTimePicker1->date()) + u' ';
  Memo1->ReplaceSelection(AsDocumentText(text), false);
  Memo1->ScrollToCaret();
}

void Tmainform::DateTimePicker1KeyPress(QChar& key) {
  if (key == QChar(13)) {
    btn_DateInsertClick();
    key = QChar(0);
  } else if (key == QChar(27)) {
    mnu_CalendarClick();
    key = QChar(0);
  }
}
