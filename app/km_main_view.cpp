// View commands: font size and face, word wrap, window zoom, refresh, automatic width.
#include "app/km_main.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

#include "app/km_main_p.h"
#include "hebrew/km_heb.h"
#include "platform/memo.h"
#include "platform/textcodec.h"
#include "platform/updown.h"
#include "util/km_util.h"
#include "util/km_util_text.h"

using namespace km_main_p;
using FontPitch = platform::Memo::FontPitch;

void Tmainform::ChangeFontSize(int delta) {
  km_heb::KeepDirection(Memo1, [this, delta] {
    QFont font = Memo1->font();
    font.setPointSize(std::max(1, font.pointSize() + delta));
    Memo1->setFont(font);
    const int size = Memo1->font().pointSize();
    udFontSize->SetPosition(size);
    udFontSize->setToolTip(QString::number(size) + QStringLiteral(" = גודל גופן"));
  });
}

void Tmainform::SetToolBarFlat(bool flat) {
  toolBarFlat_ = flat;
  for (QToolButton* button : commandButtons_) button->setAutoRaise(flat);
}

void Tmainform::udFontSizeClick(bool up) {
  const int size = Memo1->font().pointSize();
  if (up && size < 72)
    ChangeFontSize(+2);
  else if (!up && size > 8)
    ChangeFontSize(-2);
  else
    udFontSize->SetPosition(size);  // a refused step leaves the control on the size
}

void Tmainform::mnu_FontPropClick() {
  km_heb::KeepDirection(Memo1, [this] {
    const bool variable = Memo1->Pitch() != FontPitch::Variable;
    Memo1->SetPitch(variable ? FontPitch::Variable : FontPitch::Fixed);
    mnu_FontProp->setChecked(variable);
  });
  km_util::SendKey(Memo1, km_util::VK_HOME);
}

void Tmainform::mnu_WrapClick() {
  int pos = 0;
  km_heb::KeepDirection(Memo1, [this, &pos] {
    pos = Memo1->SelStart();
    mnu_Wrap->setChecked(!mnu_Wrap->isChecked());
    Memo1->SetWordWrap(mnu_Wrap->isChecked());
    Memo1->viewport()->update();
  });
  Memo1->SetSelection(pos, 0);
  km_util::SendKey(Memo1, km_util::VK_HOME);
}

void Tmainform::mnu_ZoomClick() {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
    setWindowState(windowState() &
                   ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  else
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Tmainform::mnu_FontDlgClick() {
  // The dialog shows the face as drawn; the design face stays when that face is kept.
  const QFont editorFont = Memo1->font();
  QFont font = Memo1->DisplayFont();
  const QString shownFace = QFontInfo(font).family();
  font.setFamily(shownFace);
  QColor color = Memo1->TextColor();
  if (!Dlg().ExecuteFontAndColor(this, font, color)) return;
  if (font.family() == shownFace) {
    font.setFamilies(editorFont.families());
    font.setFixedPitch(editorFont.fixedPitch());
    font.setStyleHint(editorFont.styleHint());
  }
  Memo1->setFont(font);
  Memo1->SetTextColor(color);
  ChangeFontSize(0);
}

void Tmainform::mnu_RefreshClick() { Memo1->viewport()->repaint(); }
void Tmainform::Memo1DblClick() { Memo1->viewport()->repaint(); }
void Tmainform::ToolBar1DblClick() { SetToolBarFlat(!ToolBarFlat()); }

void Tmainform::Memo1KeyPress(QChar& key) {
  if (key == QChar(27)) setWindowState(windowState() | Qt::WindowMinimized);
}

// ---------------------------------------------------------------------------------------------
// Automatic width

void Tmainform::mnu_AutoWidthClick() {
  FAutoWidth = !FAutoWidth;
  mnu_AutoWidth->setChecked(FAutoWidth);
}

void Tmainform::AdjustWidth() {
  if (Memo1->TextLength() == 0) return;
  // Lines are measured whole whatever the wrap: the document's lines, not the displayed ones.
  // The client width does not depend on the wrap either, the scroll bars being fixed by it.
  const QFont font = Memo1->document()->defaultFont();
  const QFontMetrics metrics(font);
  const QFontMetricsF metricsF(font);
  // Each character's width alone, for the characters that the code page's bytes stand for; a
  // tab is not expanded to a tab stop: it is as wide as a blank.
  std::vector<double> advance(0x10000, metricsF.maxWidth());
  for (int b = 0; b < 256; ++b) {
    const QString c = platform::DecodeText(QByteArray(1, static_cast<char>(b)));
    if (c.size() == 1) advance[c.at(0).unicode()] = metricsF.horizontalAdvance(c.at(0));
  }
  advance[u'\t'] = advance[u' '];
  const int client = Memo1->viewport()->width();
  // The document's blocks are its lines, separated by paragraph separators.
  const QString text = Memo1->document()->toRawText();
  const int widest = km_util::WidestLineOf(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size())),
      [](char16_t c) { return c == QChar::ParagraphSeparator; },
      [&advance](char16_t c) { return advance[c]; }, client,
      [&](std::size_t start, std::size_t length) {
        QString run = text.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(length));
        return metrics.horizontalAdvance(run.replace(u'\t', u' '));
      });
  if (widest <= client) return;

  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->geometry().width() : width();
  const QRect frame = frameGeometry();
  const int chrome = frame.width() - width();  // the frame around the client area
  const int wanted = widest - client + frame.width() + 10;
  bool switchWrap = false;
  int outer = wanted;
  if (wanted >= screenWidth) {
    outer = screenWidth;
    switchWrap = !Memo1->WordWrap();
  }
  resize(outer - chrome, height());
  if (frame.x() + outer > screenWidth) move(screenWidth - outer, frame.y());
  if (switchWrap) mnu_WrapClick();
}
