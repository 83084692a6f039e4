// The search applied to the editor.
#include <QByteArray>

#include "find/km_find.h"
#include "platform/byteview.h"
#include "platform/errors.h"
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
  const QByteArray image = memo->TextImage();  // shared: kept while the matches are read
  const std::string_view text = ByteView(image);
  const int selStart = memo->SelStart();
  const int selLength = memo->SelLength();
  // Counted first: the bytes of the result only grow as the editor holds them (a lone break
  // becomes CR LF), so a count past the capacity is refused before anything is built.
  const ReplaceAllCount counted =
      CountReplaceAll(text, selStart, selLength, ByteView(findText),
                      static_cast<std::size_t>(replaceText.size()), options);
  if (counted.count == 0) return 0;
  if (counted.length > memo->Capacity()) throw platform::CapacityError();
  // The editor's own count of the breaks may refuse it still; nothing changes then.
  Replacements replacements(text, selStart, selLength, ByteView(findText), options);
  memo->ReplaceEach(static_cast<int>(counted.begin), static_cast<int>(counted.end),
                    static_cast<int>(findText.size()), replaceText, [&replacements] {
                      const std::ptrdiff_t at = replacements.Next();
                      return at == kNotFound ? -1 : static_cast<int>(at);
                    });
  return counted.count;
}

}  // namespace km_find
