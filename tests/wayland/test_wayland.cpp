// Under Wayland the desktop chooses the keyboard layout: the start-up switch and the layout
// button say so, once, in the status text, and change nothing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <ostream>

#include "app/km_main.h"
#include "platform/keyboard.h"
#include "platform/memo.h"
#include "tests/support/scripted_dialogs.h"

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(Wayland, TheLayoutCommandsSayOnceThatTheDesktopChoosesTheLayout) {
  ASSERT_TRUE(QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
  testing_support::ScriptedDialogs dialogs;
  const auto form = std::make_unique<Tmainform>();
  form->show();
  // Activated by the compositor when it gives the window its keyboard.
  ASSERT_TRUE(QTest::qWaitFor([&form] { return form->isActiveWindow(); }, 5000));
  const QString note = QStringLiteral("ב-Wayland פריסת המקלדת נבחרת בהגדרות שולחן העבודה");

  form->StartKeyboardLayout();
  EXPECT_EQ(form->StatusPanels[1]->text(), note);
  form->SetStatusText(QString());  // as after printing
  form->btn_AltShift->click();
  EXPECT_EQ(form->StatusPanels[1]->text(), Tmainform::CreditLine()) << "said once only";
  EXPECT_EQ(platform::ActiveKeyboardLayoutName(), std::nullopt);
  EXPECT_TRUE(form->Memo1->hasFocus()) << "the button still gives the editor the focus";
}

}  // namespace
