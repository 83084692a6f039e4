#pragma once
// Work cut into parts that run at once, a thread each. Standard library only.
#include <cstddef>
#include <thread>
#include <vector>

namespace onthreads {

inline constexpr std::size_t kMostParts = 16;

// How many parts `size` bytes are cut into: one a core, at most kMostParts, and one more for each
// `least` bytes (so that a small size is one part).
std::size_t PartsFor(std::size_t size, std::size_t least);

// Runs work(0 .. parts - 1), each but the first on a thread of its own (here, where none can be
// started), and returns when all have ended.
template <typename Work>
void Run(std::size_t parts, const Work& work) {
  std::vector<std::thread> running;
  for (std::size_t part = 1; part < parts; ++part) {
    try {
      running.emplace_back(work, part);
    } catch (...) {  // no thread to be had: done here
      work(part);
    }
  }
  work(std::size_t{0});
  for (std::thread& thread : running) thread.join();
}

}  // namespace onthreads
