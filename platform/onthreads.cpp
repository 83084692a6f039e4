#include "platform/onthreads.h"

#include <algorithm>

namespace onthreads {

std::size_t PartsFor(std::size_t size, std::size_t least) {
  if (size < least) return 1;
  // Asked once: the library reads a file of the system's each time.
  static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::min({kMostParts, cores, size / least + 1});
}

}  // namespace onthreads
