#include "platform/programpath.h"

namespace platform {

namespace {

bool IsDirSeparator(char c, char listSeparator) {
  return c == '/' || (listSeparator == ';' && c == '\\');
}

// A root keeps its separator: "/", "\", "C:\".
bool IsRoot(std::string_view folder, char listSeparator) {
  if (folder.size() == 1) return IsDirSeparator(folder[0], listSeparator);
  return listSeparator == ';' && folder.size() == 3 && folder[1] == ':' &&
         IsDirSeparator(folder[2], listSeparator);
}

// A folder named from the root ("/usr/bin", "C:\\TOOLS", "D:\\", "\\\\server\\share", "\\TOOLS" on
// the current drive), not from a current directory: ".", "bin", and on Windows "D:" and "D:bin",
// which name the current directory of drive D.
bool IsAbsolute(std::string_view folder, char listSeparator) {
  if (folder.empty()) return false;
  if (IsDirSeparator(folder[0], listSeparator)) return true;
  return listSeparator == ';' && folder.size() >= 3 && folder[1] == ':' &&
         IsDirSeparator(folder[2], listSeparator);
}

// The next entry of a search list from `pos`, which moves past it. On Windows (';') a double
// quote opens or closes a stretch in which ';' belongs to the entry, and the quotes are dropped.
std::string NextEntry(std::string_view list, char listSeparator, std::size_t& pos) {
  std::string entry;
  bool quoted = false;
  for (; pos < list.size(); ++pos) {
    const char c = list[pos];
    if (listSeparator == ';' && c == '"') {
      quoted = !quoted;
    } else if (c == listSeparator && !quoted) {
      break;
    } else {
      entry += c;
    }
  }
  ++pos;  // past the separator, or past the end
  return entry;
}

}  // namespace

std::string ProgramSearchPathFrom(std::string_view exeFolder, std::string_view pathEnv,
                                  char listSeparator) {
  while (!exeFolder.empty() && IsDirSeparator(exeFolder.back(), listSeparator) &&
         !IsRoot(exeFolder, listSeparator)) {
    exeFolder.remove_suffix(1);
  }
  std::string out;
  out.reserve(exeFolder.size() + 3 + pathEnv.size());
  // A folder holding ';' is quoted, so that it stays one entry.
  const bool quote = listSeparator == ';' && exeFolder.find(';') != std::string_view::npos;
  if (quote) out += '"';
  out.append(exeFolder);
  if (quote) out += '"';
  out += listSeparator;
  out.append(pathEnv);
  return out;
}

std::string FindProgramIn(std::string_view fileName, std::string_view searchList,
                          char listSeparator, char dirSeparator,
                          const std::function<bool(const std::string&)>& isFile) {
  std::size_t pos = 0;
  while (pos <= searchList.size()) {
    const std::string folder = NextEntry(searchList, listSeparator, pos);
    if (!IsAbsolute(folder, listSeparator)) continue;  // it would name a current directory
    std::string candidate(folder);
    const char last = folder.back();
    if (last != dirSeparator && last != '/') candidate += dirSeparator;
    candidate.append(fileName);
    if (isFile(candidate)) return candidate;
  }
  return {};
}

std::string ExplorerParameters(std::string_view target, bool selectFile) {
  std::string out = selectFile ? "/e,/select," : "/e,";
  if (target.find_first_of(" ,") == std::string_view::npos) {
    out.append(target);
    return out;
  }
  if (!target.empty() && target.back() == '\\') target.remove_suffix(1);
  out += '"';
  out.append(target);
  out += '"';
  return out;
}

}  // namespace platform
