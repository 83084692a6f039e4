#pragma once
// Printing the editor's lines: one printed line per line of the editor, in its font and
// direction, page by page, neither wrapped nor clipped.
#include <QString>
#include <cstdint>
#include <functional>

namespace platform {
class Memo;
class PrintSurface;
}  // namespace platform

namespace km_print {

// Printer device units; kept in the settings file.
// TopMargin: y of the first line of each page, from the top of the printable area.
// BotMargin: room kept free at the bottom in addition to one line height.
// LineMargin: distance of the text from the left edge (left-to-right documents) or the right
// edge (right-to-left documents) of the printable area.
extern std::int32_t TopMargin;
extern std::int32_t BotMargin;
extern std::int32_t LineMargin;

// Every line height is the height of this text.
inline constexpr const char16_t* kSample = u"HeighTest בדיקת גובה לטקסט";
// Lines longer than this are printed with their first kMaxLine characters.
inline constexpr int kMaxLine = 4096;

// Told of each page before it begins, numbered from 1; false abandons the job there.
using PageStart = std::function<bool(int page)>;

// Prints the whole job on `surface` with the document title `title`; reports its own errors in
// plain messages and returns normally. A job that `pageStart` abandons is aborted and says
// nothing.
void PrintLines(platform::Memo* memo, const QString& title, platform::PrintSurface& surface,
                const PageStart& pageStart = {});

// The alignment and x of every line from the editor's direction.
void SetPrintAlignment(platform::Memo* memo, platform::PrintSurface& surface, int& x);

}  // namespace km_print
