// The search applied to the editor.
#include <QByteArray>

#include "find/km_find.h"
#include "platform/byteview.h"
#include "platform/memo.h"

namespace km_find {

using platform::ByteView;

bool FindInEditor(platform::Memo* memo, const QByteArray& text, TFindOptions options) {
  if (text.isEmpty() || memo->TextLength() == 0) return false;
  // The editor keeps its bytes current: nothing is copied or encoded for a search.
  const std::ptrdiff_t at = FindInBuffer(ByteView(memo->TextImage()), memo->SelStart(),
                                         memo->SelLength(), ByteView(text), options);
  if (at == kNotFound) return false;
  memo->SetSelection(static_cast<int>(at), static_cast<int>(text.size()));
  return true;
}

std::size_t ReplaceAllInEditor(platform::Memo* memo, const QByteArray& findText,
                               const QByteArray& replaceText, TFindOptions options) {
  ReplaceAllResult r =
      ReplaceAllInBuffer(ByteView(memo->TextImage()), memo->SelStart(), memo->SelLength(),
                         ByteView(findText), ByteView(replaceText), options);
  if (r.count == 0) return 0;
  const auto size = static_cast<qsizetype>(r.text.size());
  memo->SetSelection(static_cast<int>(r.begin), static_cast<int>(r.end - r.begin));
  memo->ReplaceSelection(QByteArray::fromRawData(r.text.data(), size), false);
  return r.count;
}

}  // namespace km_find
