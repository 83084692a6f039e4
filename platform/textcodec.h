#pragma once
// The document code page applied to Qt strings: bytes <-> QString for display, and the filter for
// text that enters the editor from outside.
#include <QByteArray>
#include <QString>

namespace platform {

// Display text for bytes ('\n' for line breaks) and back (CR LF for line breaks).
QString DecodeText(const QByteArray& bytes);
QByteArray EncodeText(const QString& text);
// The same into a buffer of `room` bytes, for callers that know the exact size.
QByteArray EncodeText(const QString& text, qsizetype room);
// What may enter the editor from the keyboard or the clipboard: characters without a byte
// become '?', CR LF and lone CR become '\n'.
QString FilterIncoming(const QString& text);

}  // namespace platform
