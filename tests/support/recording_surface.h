#pragma once
// A print surface that records what a job draws, on pages of a chosen size, with a fixed line
// height and faults on request.
#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <functional>

#include "platform/printsurface.h"

namespace testing_support {

class RecordingSurface : public platform::PrintSurface {
 public:
  struct Out {
    int page;  // from 1
    int x, y;
    platform::TextAlign align;
    QString text;
  };

  // The page and the font, as the printer would report them.
  int width = 4800;
  int height = 6600;
  int lineHeight = 100;
  // Faults: BeginDoc throws; the TextOut call of this number (from 0) throws; SetTextAlign
  // reports failure.
  bool failBegin = false;
  int failTextOutAt = -1;
  bool alignFails = false;
  // Called as each new page begins, with its number (from 2): what a person does meanwhile.
  std::function<void(int page)> onNewPage;

  // What the job did: "begin", "page", "end", "abort" in order; the lines drawn; the title,
  // font and colour it was given; the text whose extent was asked.
  QStringList calls;
  QList<Out> outs;
  QString title;
  QFont font;
  QColor color;
  QStringList measured;
  int pages = 0;

  void BeginDoc(const QString& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  int PageWidth() const override { return width; }
  int PageHeight() const override { return height; }
  void SetFont(const QFont& font, const QColor& color) override;
  QSize TextExtent(const QString& text) override;
  bool SetTextAlign(platform::TextAlign align) override;
  void TextOut(int x, int y, const QString& text) override;

 private:
  platform::TextAlign align_ = platform::TextAlign::Left;
};

}  // namespace testing_support
