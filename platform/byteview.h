#pragma once
// A QByteArray's bytes for the standard-library units, without a copy.
#include <QByteArray>
#include <cstddef>
#include <string_view>

namespace platform {

// Valid while `bytes` is unchanged.
inline std::string_view ByteView(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace platform
