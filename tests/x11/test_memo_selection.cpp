// Select all and copy hand the editor's whole text to the X11 primary selection and the
// clipboard, as another X client reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include <QApplication>
#include <QElapsedTimer>

#include "platform/codepage.h"
#include "platform/memo.h"

// Xlib last: its macros (None, Bool, Status) clash with Qt's and GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The selection `name` ("PRIMARY", "CLIPBOARD") converted to UTF-8 by its owner, read through a
// connection of our own; the owner (this process) answers from its event loop meanwhile.
QByteArray ReadSelection(const char* name) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "<no display>";
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom selection = XInternAtom(display, name, False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom property = XInternAtom(display, "KULMO_TEST", False);
  XConvertSelection(display, selection, utf8, property, window, CurrentTime);
  XFlush(display);
  QByteArray result = "<no answer>";
  QElapsedTimer timer;
  timer.start();
  XEvent event;
  while (timer.elapsed() < 5000) {
    QCoreApplication::processEvents();
    if (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) continue;
    if (event.xselection.property == None) {
      result = "<refused>";
      break;
    }
    // The whole property, a megabyte at a time.
    result.clear();
    unsigned long left = 0;
    do {
      Atom type;
      int format;
      unsigned long items;
      unsigned char* data = nullptr;
      XGetWindowProperty(display, window, property, static_cast<long>(result.size() / 4), 1 << 18,
                         False, AnyPropertyType, &type, &format, &items, &left, &data);
      result.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
      XFree(data);
      if (type != utf8) return "<not UTF8_STRING>";
    } while (left > 0);
    break;
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return result;
}

TEST(MemoSelection, SelectAllAndCopyHandOverTheWholeText) {
  platform::Memo memo;
  memo.show();
  memo.SetText("first line\r\n\xF9\xEC\xE5\xED\r\nlast");
  QCoreApplication::processEvents();
  const QByteArray expected = QStringLiteral("first line\nשלום\nlast").toUtf8();

  memo.SelectAll();
  EXPECT_EQ(ReadSelection("PRIMARY"), expected);
  memo.CopyToClipboard();
  EXPECT_EQ(ReadSelection("CLIPBOARD"), expected);

  memo.SetSelection(12, 4);  // a part: the Hebrew word
  memo.CopyToClipboard();
  EXPECT_EQ(ReadSelection("CLIPBOARD"), QStringLiteral("שלום").toUtf8());
}

// Several megabytes, made in parts at once: every byte value, Hebrew lines, a CR held as a
// character where the text's pieces meet (4 KB apart) and a line break across such a seam. What
// another client reads is the UTF-8 of the characters the editor shows, whatever is typed after
// the copy.
TEST(MemoSelection, AnotherClientReadsALargeCopyAsItWasCopied) {
  QByteArray line;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') line += static_cast<char>(b);
  line += "\xF9\xEC\xE5\xED \xF2\xE5\xEC\xED hello\r\n";
  QByteArray held;  // the text as the editor is to hold it
  while (held.size() < 6'000'000) held += line;
  held[4095] = '\r';  // a CR alone, the last byte of a piece
  held[8191] = '\r';  // a line break across two pieces
  held[8192] = '\n';
  // The UTF-8 of the characters the editor shows for held bytes.
  const auto utf8 = [](const QByteArray& bytes) {
    std::u16string chars(static_cast<std::size_t>(bytes.size()), u'\0');
    chars.resize(codepage::DecodeHeld(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), chars.data()));
    return QString::fromStdU16String(chars).toUtf8();
  };
  const QByteArray expected = utf8(held);
  ASSERT_EQ(expected.mid(utf8(held.left(4095)).size(), 3), QByteArray("\xEF\x9C\x8D"))
      << "the CR's private code point";

  platform::Memo memo;
  memo.show();
  // Where only LF breaks a line, each becomes CR LF and a CR is a character.
  memo.SetText(QByteArray(held).replace("\r\n", "\n"), true);
  ASSERT_EQ(memo.Text(), held);
  QCoreApplication::processEvents();
  memo.SelectAll();
  memo.CopyToClipboard();
  memo.SetSelection(10, 5000);
  memo.ReplaceSelection("typed after the copy", true);
  const QByteArray read = ReadSelection("CLIPBOARD");
  EXPECT_EQ(read.size(), expected.size());
  EXPECT_TRUE(read == expected)
      << "the first difference at byte "
      << std::mismatch(read.begin(), read.end(), expected.begin(), expected.end()).first -
             read.begin();
}

}  // namespace
