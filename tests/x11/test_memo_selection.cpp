// Select all and copy hand the editor's whole text to the X11 primary selection and the
// clipboard, as another X client reads them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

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
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, 1 << 20, False, AnyPropertyType, &type,
                       &format, &items, &left, &data);
    result = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
    XFree(data);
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

}  // namespace
