#include "platform/onthreads.h"

#include <algorithm>

namespace onthreads {

std::size_t PartsFor(std::size_t size, std::size_t least) {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::min({kMostParts, std::size_t{cores ? cores : 1}, size / least + 1});
}

}  // namespace onthreads
