#pragma once
// A QByteArray's bytes and a QString's characters for the standard-library units, without a copy.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string_view>

namespace platform {

// Valid while `bytes` is unchanged.
inline std::string_view ByteView(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Valid while `text` is unchanged.
inline std::u16string_view CharView(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()),
          static_cast<std::size_t>(text.size())};
}

}  // namespace platform
