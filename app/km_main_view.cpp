// View commands: font size and face, word wrap, window zoom, refresh, automatic width.
#include "app/km_main.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "app/km_main_p.h"
#include "hebrew/km_heb.h"
#include "platform/codepage.h"
#include "platform/memo.h"
#include "platform/onthreads.h"
#include "platform/updown.h"
#include "platform/virtualkeys.h"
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

void Tmainform::Memo1MouseWheel(int notches) {
  for (int i = 0; i < std::abs(notches); ++i) udFontSizeClick(notches > 0);
}

void Tmainform::mnu_FontPropClick() {
  km_heb::KeepDirection(Memo1, [this] {
    const bool variable = Memo1->Pitch() != FontPitch::Variable;
    Memo1->SetPitch(variable ? FontPitch::Variable : FontPitch::Fixed);
    mnu_FontProp->setChecked(variable);
  });
  km_util::SendKey(Memo1, platform::kVkHome);
}

void Tmainform::mnu_WrapClick() {
  int pos = 0;
  km_heb::KeepDirection(Memo1, [this, &pos] {
    pos = Memo1->SelStart();
    mnu_Wrap->setChecked(!mnu_Wrap->isChecked());
    Memo1->SetWordWrap(mnu_Wrap->isChecked());
    Memo1->UpdateTextArea();
  });
  Memo1->SetSelection(pos, 0);
  km_util::SendKey(Memo1, platform::kVkHome);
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

void Tmainform::mnu_RefreshClick() { Memo1->RepaintTextArea(); }
void Tmainform::Memo1DblClick() { Memo1->RepaintTextArea(); }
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

namespace {

// Line widths as the automatic width takes them: a line's text drawn as one run in the editor
// font, a tab as wide as a blank (not expanded to a tab stop).
class LineWidths {
 public:
  explicit LineWidths(const QFont& font) : metrics_(font), exact_(font) {
    for (int b = 0; b < 256; ++b) {
      const QChar c(codepage::ToUnicode(static_cast<unsigned char>(b)));
      chars_[b] = b == '\t' ? QChar(u' ') : c;
      alone_[b] = Subpixels(exact_.horizontalAdvance(chars_[b]));
      mark_[b] = c.isMark();
    }
    alone_[kNoByte] = Subpixels(exact_.maxWidth());
  }

  // The widest line of the editor's text (held bytes, CR LF breaks), from `atLeast` up; a width
  // of `enough` or more stands for any greater one.
  int Widest(const QByteArray& held, int atLeast, int enough) const {
    const std::string_view text(held.constData(), static_cast<std::size_t>(held.size()));
    return Widest(
        text, [](char c) { return static_cast<unsigned char>(c); }, atLeast, enough,
        [&text](std::size_t start, std::size_t length) {
          QString line(static_cast<qsizetype>(length), Qt::Uninitialized);
          for (std::size_t i = 0; i < length; ++i)
            line[static_cast<qsizetype>(i)] =
                QChar(codepage::ToUnicode(static_cast<unsigned char>(text[start + i])));
          return line;
        });
  }

 private:
  // Characters of a line measured at most, and at first.
  static constexpr std::size_t kLongestMeasured = 16 * 1024;
  static constexpr std::size_t kFirstMeasured = 512;
  static constexpr int kNoByte = 256;     // a character that no byte stands for
  static constexpr int kIndexes = 257;    // the bytes and kNoByte
  static constexpr int kNone = kIndexes;  // no character before
  static constexpr int kPairs = (kNone + 1) * kIndexes;
  // Bytes of text a part of the first pass takes at least.
  static constexpr std::size_t kLeastPart = std::size_t{1} << 20;

  static int Subpixels(qreal pixels) {
    return static_cast<int>(std::ceil(pixels * km_util::kSubpixels));
  }

  // `indexOf(c)` is the byte that a character stands for; `run(start, length)` a line's text.
  template <typename Char, typename IndexOf, typename Run>
  int Widest(std::basic_string_view<Char> text, IndexOf indexOf, int atLeast, int enough,
             Run run) const {
    // Each line measured once (the second pass below meets the first one's again), a long one
    // by its start: a start of `enough` or wider stands for the line, and a line longer than
    // kLongestMeasured is wider than any screen.
    std::map<std::pair<std::size_t, std::size_t>, int> measured;
    auto measure = [&](std::size_t start, std::size_t length) {
      const auto [it, fresh] = measured.try_emplace({start, length}, 0);
      if (!fresh) return it->second;
      length = std::min(length, kLongestMeasured);
      for (std::size_t n = std::min(length, kFirstMeasured);; n = std::min(length, 4 * n)) {
        it->second = metrics_.horizontalAdvance(run(start, n).replace(u'\t', u' '));
        if (n == length || it->second >= enough) break;
      }
      return it->second;
    };
    // Each character alone, noting which follow which in a line (past marks, which kerning
    // reaches across), in parts at once.
    const std::size_t parts = onthreads::PartsFor(text.size(), kLeastPart);
    std::vector<Occurring> occurring(parts);
    std::vector<AloneAdvance<Char, IndexOf>> alone;
    for (Occurring& o : occurring)
      alone.push_back({alone_.data(), mark_.data(), o.follows.get(), indexOf});
    const int plain =
        km_util::WidestLineOfInParts(text, std::span(alone), atLeast, enough, measure);
    if (plain >= enough) return plain;
    // A pair drawn wider than its two characters alone (kerning that pushes them apart) raises
    // the bound of every line that holds it; without one, the first pass's bounds were sound.
    // Only the pairs that occur are measured.
    bool* const follows = occurring[0].follows.get();
    for (std::size_t p = 1; p < parts; ++p)
      for (int i = 0; i < kPairs; ++i) follows[i] = follows[i] || occurring[p].follows[i];
    std::vector<int> apart(kPairs, 0);
    bool widens = false;
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) {
        if (!follows[a * kIndexes + b]) continue;
        const int more = Subpixels(exact_.horizontalAdvance(QString(chars_[a]) + chars_[b])) -
                         alone_[a] - alone_[b];
        if (more > 0) {
          apart[a * kIndexes + b] = more;
          widens = true;
        }
      }
    if (!widens) return plain;
    // Again with the excess of each pair.
    std::vector<KernedAdvance<Char, IndexOf>> kerned(
        parts, {alone_.data(), mark_.data(), apart.data(), indexOf});
    return km_util::WidestLineOfInParts(text, std::span(kerned), atLeast, enough, measure);
  }

  // What the first pass saw in a part: the pairs of characters, one following the other in a
  // line past marks (kNone before a line's first).
  struct Occurring {
    std::unique_ptr<bool[]> follows = std::make_unique<bool[]>(kPairs);
  };

  template <typename Char, typename IndexOf>
  struct AloneAdvance {
    const int* alone;
    const bool* mark;
    bool* follows;
    IndexOf indexOf;
    int prev = kNone;
    int operator()(Char c) {
      const int i = indexOf(c);
      follows[prev * kIndexes + i] = true;
      if (!mark[i]) prev = i;
      return alone[i];
    }
  };

  template <typename Char, typename IndexOf>
  struct KernedAdvance {
    const int* alone;
    const bool* mark;
    const int* apart;
    IndexOf indexOf;
    int prev = kNone;
    int operator()(Char c) {
      const int i = indexOf(c);
      const int w = alone[i] + apart[prev * kIndexes + i];
      if (!mark[i]) prev = i;
      return w;
    }
  };

  QFontMetrics metrics_;
  QFontMetricsF exact_;
  std::array<QChar, 256> chars_{};  // what each byte is measured as
  std::array<int, kIndexes> alone_{};
  std::array<bool, kIndexes> mark_{};
};

// The primary screen's width; `fallback` without one.
int ScreenWidthOr(int fallback) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : fallback;
}

}  // namespace

void Tmainform::AdjustWidth() {
  if (Memo1->TextLength() == 0) return;
  // Lines are measured whole whatever the wrap: the document's lines, not the displayed ones.
  // The client width does not depend on the wrap either, the scroll bars being fixed by it.
  const int client = Memo1->ClientWidth();
  const LineWidths widths(Memo1->DrawFont());
  // A line as wide as the screen widens the window to the screen's width, as any wider one does.
  const int widest = widths.Widest(Memo1->TextImage(), client, ScreenWidthOr(width()));
  if (widest <= client) return;
  WidenFor(widest, client);
}

void Tmainform::PlaceOpenedText(const QByteArray& text, bool lfBreaksOnly) {
  // A text too large changes nothing.
  Memo1->SetText(text, lfBreaksOnly);
  if (FAutoWidth) AdjustWidth();
}

void Tmainform::WidenFor(int widest, int client) {
  const int screenWidth = ScreenWidthOr(width());
  const int wanted = widest - client + frameGeometry().width() + 10;
  const bool switchWrap = wanted >= screenWidth && !Memo1->WordWrap();
  WidenWindow(width() - client + widest + 10);
  if (switchWrap) mnu_WrapClick();
}
