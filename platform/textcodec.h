#pragma once
// The document code page applied to Qt strings: bytes <-> QString for display, the filter for
// text that enters the editor from outside, and the document forms: Windows-1255 (the editor's
// own) and UTF-8 / UTF-16 documents, held in the editor as Windows-1255 bytes and written back
// in their own form.
#include <QByteArray>
#include <QString>

namespace platform {

// Display text for bytes ('\n' for line breaks) and back (CR LF for line breaks). With
// `lfBreaksOnly`, only LF breaks a line and a CR is a character that encoding gives back as CR.
QString DecodeText(const QByteArray& bytes, bool lfBreaksOnly = false);
QByteArray EncodeText(const QString& text);
// The same into a buffer of `room` bytes, for callers that know the exact size.
QByteArray EncodeText(const QString& text, qsizetype room);
// What may enter the editor from the keyboard or the clipboard: characters without a byte
// become '?', CR LF and lone CR become '\n'.
QString FilterIncoming(const QString& text);

// How a document file is stored.
struct DocumentForm {
  enum class Encoding { Windows1255, Utf8, Utf16LE, Utf16BE };
  // The file's line breaks: all LF, all CR LF (or none), or anything else.
  enum class Breaks { CrLf, Lf, Mixed };
  Encoding encoding = Encoding::Windows1255;
  bool bom = false;  // a byte-order mark heads the file
  Breaks breaks = Breaks::CrLf;
  bool operator==(const DocumentForm&) const = default;
};

// "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE"; empty for Windows-1255.
QString FormName(const DocumentForm& form);

// The largest file that can hold a document of `characters` characters in any form.
constexpr qsizetype LargestFileFor(qsizetype characters) { return 3 * characters + 3; }

struct RecognisedDocument {
  DocumentForm form;
  // The document as Windows-1255 bytes, with the line breaks of the file.
  QByteArray text;
  // A UTF-8 or UTF-16 file with a character that Windows-1255 cannot hold: the first such
  // character. The file is then held byte by byte: the form is Windows-1255 with the line
  // breaks of its bytes, and `text` is the file's bytes, so that nothing of it changes.
  char32_t unheld = 0;
  // Held byte by byte with CR and LF bytes that are not all CR LF pairs: only LF breaks a line
  // and each CR is a character, so that saving with LF breaks gives every byte back.
  bool lfBreaksOnly = false;
  // A file of a Unicode form with bytes that are not of it (nearly UTF-8 Hebrew, UTF-8 after its
  // mark, an odd byte after a UTF-16 mark): the offset of the first such byte. The file is then
  // held byte by byte as for `unheld`.
  qsizetype stray = -1;

  // Held byte by byte: a Unicode file that the editor's text cannot be, and no DOS Hebrew.
  bool ByteByByte() const { return unheld != 0 || stray >= 0; }
};

// UTF-8 (valid, with a byte-order mark or at least one character beyond ASCII) and UTF-16 (with
// a byte-order mark, or without one where its zero bytes show it) are decoded. A file nearly
// UTF-8 Hebrew, or marked as UTF-8 or UTF-16 but not of that form throughout, is held byte by
// byte; every other file is Windows-1255 and held as it is.
RecognisedDocument RecogniseDocument(const QByteArray& bytes);

// The editor's text (Windows-1255 bytes, CR LF line breaks) as a file of the form: its encoding
// and byte-order mark (written for an empty text too), LF line breaks for a file that had only
// LF, CR LF otherwise. A file whose breaks were all LF or all CR LF comes back byte for byte.
QByteArray EncodeDocument(const QByteArray& text, const DocumentForm& form);
// The form's file is the editor's text itself: EncodeDocument gives the text back unchanged.
bool WrittenAsHeld(const DocumentForm& form);

}  // namespace platform
