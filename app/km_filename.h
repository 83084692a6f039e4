#pragma once
// Rules on document names, standard library only.
#include <string>
#include <string_view>

namespace km_filename {

// The last path component: what follows the last directory separator (or drive colon).
std::string LastComponent(std::string_view name);

// True when the last path component holds a '.' (a trailing full stop counts).
bool HasExtension(std::string_view name);

}  // namespace km_filename
