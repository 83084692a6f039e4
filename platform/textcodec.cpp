#include "platform/textcodec.h"

#include "platform/codepage.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform {

QString DecodeText(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  const size_t n = codepage::DecodeDocument(std::string_view(bytes.constData(), bytes.size()),
                                            reinterpret_cast<char16_t*>(text.data()));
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
  const size_t n = codepage::EncodeDocument(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), text.size()),
      bytes.data(), static_cast<size_t>(bytes.size()));
  bytes.truncate(static_cast<qsizetype>(n));
  return bytes;
}

QByteArray EncodeText(const QString& text) { return EncodeText(text, 2 * text.size()); }

QString FilterIncoming(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      out += u'\n';
    } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += QChar(codepage::kReplacement);
      ++i;
    } else {
      out += codepage::FromUnicode(c.unicode()) < 0 ? QChar(codepage::kReplacement) : c;
    }
  }
  return out;
}

}  // namespace platform
