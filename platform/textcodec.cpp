#include "platform/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>

#include "platform/breakscan.h"
#include "platform/byteview.h"
#include "platform/codepage.h"
#include "platform/formscan.h"
#include "platform/lines.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform {

QString DecodeText(const QByteArray& bytes, bool lfBreaksOnly) {
  QString text(bytes.size(), Qt::Uninitialized);
  const std::string_view in = ByteView(bytes);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  const size_t n = lfBreaksOnly ? codepage::DecodeLfText(in, out) : codepage::DecodeText(in, out);
  text.truncate(static_cast<qsizetype>(n));
  return text;
}

namespace {

// A large buffer about to be filled is faulted in as huge pages where the system allows them:
// for a whole document, touching 4 KiB pages one by one costs more than the encoding.
void PreferHugePages([[maybe_unused]] QByteArray& bytes) {
#ifdef MADV_HUGEPAGE
  constexpr quintptr kHuge = quintptr{2} << 20;
  if (bytes.size() < qsizetype{4 * kHuge}) return;
  const auto begin = reinterpret_cast<quintptr>(bytes.data());
  const quintptr from = (begin + kHuge - 1) & ~(kHuge - 1);
  const quintptr to = (begin + static_cast<quintptr>(bytes.size())) & ~(kHuge - 1);
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace

QByteArray EncodeText(const QString& text, qsizetype room) {
  QByteArray bytes(room, Qt::Uninitialized);
  PreferHugePages(bytes);
  const size_t n =
      codepage::EncodeText(CharView(text), bytes.data(), static_cast<size_t>(bytes.size()));
  bytes.truncate(static_cast<qsizetype>(n));
  return bytes;
}

QByteArray EncodeText(const QString& text) { return EncodeText(text, 2 * text.size()); }

QString FilterIncoming(const QString& text) {
  QString out(text.size(), Qt::Uninitialized);
  QChar* o = out.data();
  for (const auto& line : lines::BasicSplit<char16_t>(CharView(text))) {
    const char16_t* const end = line.text.data() + line.text.size();
    for (const char16_t* p = line.text.data(); p != end; ++p) {
      const QChar c(*p);
      if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
        *o++ = u'\n';
      } else if (c.isHighSurrogate() && p + 1 != end && QChar::isLowSurrogate(p[1])) {
        *o++ = QChar(codepage::kReplacement);
        ++p;
      } else {
        // The held CR belongs to files whose CR bytes are characters; from outside it is none.
        const bool held = codepage::FromUnicode(*p) >= 0 && *p != codepage::kHeldCr;
        *o++ = held ? c : QChar(codepage::kReplacement);
      }
    }
    if (line.ending != lines::Break::None) *o++ = u'\n';
  }
  out.truncate(o - out.data());
  return out;
}

}  // namespace platform

// ---------------------------------------------------------------------------------------------
// Document forms

namespace platform {

namespace {

using Encoding = DocumentForm::Encoding;

// The byte that holds a character of a Unicode document, or -1. U+0000 is byte 0; the private
// code point by which the editor shows byte 0 is therefore not held, so that every held
// character comes back as itself.
const std::array<short, 0x10000>& BytesOfChars() {
  static const std::array<short, 0x10000> table = [] {
    std::array<short, 0x10000> t;
    t.fill(-1);
    for (int b = 1; b < 256; ++b) t[codepage::ToUnicode(static_cast<unsigned char>(b))] = short(b);
    t[0] = 0;
    return t;
  }();
  return table;
}

// The character a byte of the editor's text stands for in a Unicode document.
const std::array<char16_t, 256>& CharsOfBytes() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t;
    for (int b = 0; b < 256; ++b) t[b] = b ? codepage::ToUnicode(static_cast<unsigned char>(b)) : 0;
    return t;
  }();
  return table;
}

// All LF, all CR LF (or none), or anything else (a lone CR, or LF beside CR LF).
DocumentForm::Breaks BreaksOf(std::string_view text) {
  const breakscan::Tally t = breakscan::TallyBreaks(text);
  const bool loneLf = t.lf > t.crlf;
  if (t.cr > t.crlf || (loneLf && t.crlf > 0)) return DocumentForm::Breaks::Mixed;
  return loneLf ? DocumentForm::Breaks::Lf : DocumentForm::Breaks::CrLf;
}

// Held as it is: a Windows-1255 file.
RecognisedDocument AsBytes(const QByteArray& bytes) { return {DocumentForm{}, bytes, 0}; }

// A Unicode file that the editor's text cannot be (a character without a byte, or a byte
// not of its form at `stray`), held byte by byte; its line breaks, as bytes, are kept.
RecognisedDocument HeldByteByByte(const QByteArray& bytes, char32_t unheld, qsizetype stray = -1) {
  DocumentForm form;
  form.breaks = BreaksOf(ByteView(bytes));
  const bool lfBreaksOnly = form.breaks == DocumentForm::Breaks::Mixed;
  if (lfBreaksOnly) form.breaks = DocumentForm::Breaks::Lf;
  return {form, bytes, unheld, lfBreaksOnly, stray};
}

QStringConverter::Encoding QtEncoding(Encoding encoding) {
  return encoding == Encoding::Utf16LE   ? QStringConverter::Utf16LE
         : encoding == Encoding::Utf16BE ? QStringConverter::Utf16BE
                                         : QStringConverter::Utf8;
}

// Bytes from `from` on that are not UTF-8 throughout. Their UTF-8 bytes would count as DOS
// letters: where a mark says UTF-8, or they are nearly UTF-8 Hebrew, they are held byte by byte
// with the first stray byte named; else they are a Windows-1255 file.
RecognisedDocument NotUtf8(const QByteArray& bytes, qsizetype from) {
  const formscan::Utf8Survey survey = formscan::SurveyUtf8(ByteView(bytes).substr(size_t(from)));
  if (survey.stray > 0 && (from > 0 || survey.NearlyHebrew()))
    return HeldByteByByte(bytes, 0, from + qsizetype(survey.firstStray));
  return AsBytes(bytes);
}

// UTF-8 read straight into the editor's bytes; a file whose bytes are not UTF-8 is refused at
// its first stray byte, without reading the rest.
RecognisedDocument DecodeUtf8(const QByteArray& bytes, qsizetype bomSize) {
  const std::string_view body = ByteView(bytes).substr(size_t(bomSize));
  QByteArray out(qsizetype(body.size()), Qt::Uninitialized);
  const codepage::Utf8Reading reading = codepage::HeldFromUtf8(body, out.data());
  if (!reading.Valid()) return NotUtf8(bytes, bomSize);
  if (reading.unheld) return HeldByteByByte(bytes, reading.unheld);
  out.truncate(qsizetype(reading.size));
  // Each character is one byte, CR and LF themselves: the bytes have the text's breaks.
  return {DocumentForm{Encoding::Utf8, bomSize > 0, BreaksOf(ByteView(out))}, out, 0};
}

RecognisedDocument Decode(const QByteArray& bytes, Encoding encoding, qsizetype bomSize) {
  if (encoding == Encoding::Utf8) return DecodeUtf8(bytes, bomSize);
  const QByteArrayView body = QByteArrayView(bytes).sliced(bomSize);
  // The mark has been taken off: a second one is a character of the text.
  QStringDecoder decoder(QtEncoding(encoding), QStringConverter::Flag::Stateless |
                                                   QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder(body);
  if (decoder.hasError()) return AsBytes(bytes);  // whole UTF-16 code units always decode

  const auto& held = BytesOfChars();
  QByteArray out(text.size(), Qt::Uninitialized);
  char* o = out.data();
  const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    const short b = held[c];
    if (b < 0) {
      char32_t u = c;
      if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
        u = QChar::surrogateToUcs4(c, p[i + 1]);
      return HeldByteByByte(bytes, u);
    }
    *o++ = static_cast<char>(b);
  }
  // Each character is one byte, CR and LF themselves: the bytes have the text's breaks.
  return {DocumentForm{encoding, bomSize > 0, BreaksOf(ByteView(out))}, out, 0};
}

// The byte-order mark of a Unicode form.
QByteArrayView MarkOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return "\xEF\xBB\xBF";
    case Encoding::Utf16LE:
      return "\xFF\xFE";
    case Encoding::Utf16BE:
      return "\xFE\xFF";
    case Encoding::Windows1255:
      break;
  }
  return {};
}

}  // namespace

QString FormName(const DocumentForm& form) {
  switch (form.encoding) {
    case Encoding::Windows1255:
      return {};
    case Encoding::Utf8:
      return form.bom ? QStringLiteral("UTF-8 BOM") : QStringLiteral("UTF-8");
    case Encoding::Utf16LE:
      return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16BE:
      return QStringLiteral("UTF-16 BE");
  }
  return {};
}

RecognisedDocument RecogniseDocument(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return Decode(bytes, Encoding::Utf8, 3);
  const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
  if (le || be) {
    // Not whole code units: the odd byte at the end is not of the form.
    if (bytes.size() % 2) return HeldByteByByte(bytes, 0, bytes.size() - 1);
    return Decode(bytes, le ? Encoding::Utf16LE : Encoding::Utf16BE, 2);
  }
  switch (formscan::Utf16ByZeros(ByteView(bytes))) {
    case formscan::Utf16::LittleEndian:
      return Decode(bytes, Encoding::Utf16LE, 0);
    case formscan::Utf16::BigEndian:
      return Decode(bytes, Encoding::Utf16BE, 0);
    case formscan::Utf16::None:
      break;
  }
  // Pure ASCII is the same in every form and stays the editor's own.
  const std::string_view view = ByteView(bytes);
  const size_t ascii = formscan::AsciiLength(view);
  if (ascii == view.size()) return AsBytes(bytes);
  // Bytes of another form are mostly told by their first character beyond ASCII: the UTF-8
  // reading would stop there, but only after a large file's parts had their characters counted.
  char32_t first;
  if (formscan::Utf8SequenceAt(reinterpret_cast<const unsigned char*>(view.data()) + ascii,
                               view.size() - ascii, first) == 0)
    return NotUtf8(bytes, 0);
  return Decode(bytes, Encoding::Utf8, 0);
}

bool WrittenAsHeld(const DocumentForm& form) {
  return form.encoding == Encoding::Windows1255 && form.breaks != DocumentForm::Breaks::Lf;
}

QByteArray EncodeDocument(const QByteArray& text, const DocumentForm& form) {
  if (WrittenAsHeld(form)) return text;
  const bool lf = form.breaks == DocumentForm::Breaks::Lf;
  // The editor's breaks are CR LF, written as LF in an LF file; a CR alone is a character (a file
  // held byte by byte).
  const auto writeBreak = [lf](auto*& o, lines::Break ending) {
    switch (ending) {
      case lines::Break::None:
        return;
      case lines::Break::Cr:
        *o++ = '\r';
        return;
      case lines::Break::CrLf:
        if (!lf) *o++ = '\r';
        break;
      case lines::Break::Lf:
        break;
    }
    *o++ = '\n';
  };
  if (form.encoding == Encoding::Windows1255) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* o = out.data();
    for (const lines::Line& line : lines::Split(ByteView(text))) {
      std::memcpy(o, line.text.data(), line.text.size());
      o += line.text.size();
      writeBreak(o, line.ending);
    }
    out.truncate(o - out.constData());
    return out;
  }
  const auto& chars = CharsOfBytes();
  QString unicode(text.size(), Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(unicode.data());
  char16_t* o = begin;
  for (const lines::Line& line : lines::Split(ByteView(text))) {
    for (const char b : line.text) *o++ = chars[static_cast<unsigned char>(b)];
    writeBreak(o, line.ending);
  }
  unicode.truncate(o - begin);
  // The mark is written here, not by the encoder, which writes none before an empty text.
  const QByteArrayView mark = form.bom ? MarkOf(form.encoding) : QByteArrayView();
  QStringEncoder encoder(QtEncoding(form.encoding));
  QByteArray out(mark.size() + encoder.requiredSpace(unicode.size()), Qt::Uninitialized);
  if (!mark.isEmpty()) std::memcpy(out.data(), mark.data(), size_t(mark.size()));
  out.truncate(encoder.appendToBuffer(out.data() + mark.size(), unicode) - out.constData());
  return out;
}

}  // namespace platform
