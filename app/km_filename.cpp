/*
 * Cuts a document name after its last separator by scanning from the end; a name ending in one
 * gives an empty component, hence no extension.
 */
#include "app/km_filename.h"

namespace km_filename {
namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

}  // namespace

std::string LastComponent(std::string_view name) {
  size_t start = name.size();
  while (start > 0 && !IsSeparator(name[start - 1])) --start;
  return std::string(name.substr(start));
}

bool HasExtension(std::string_view name) {
  return LastComponent(name).find('.') != std::string::npos;
}

}  // namespace km_filename
