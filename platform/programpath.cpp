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

// A folder named from the root ("/usr/bin", "C:\\TOOLS", "\\\\server\\share") or a Windows drive
// ("D:"), not from the current directory (".", "bin").
bool IsAbsolute(std::string_view folder, char listSeparator) {
  if (folder.empty()) return false;
  if (IsDirSeparator(folder[0], listSeparator)) return true;
  return listSeparator == ';' && folder.size() >= 2 && folder[1] == ':';
}

}  // namespace

std::string ProgramSearchPathFrom(std::string_view exeFolder, std::string_view pathEnv,
                                  char listSeparator) {
  while (!exeFolder.empty() && IsDirSeparator(exeFolder.back(), listSeparator) &&
         !IsRoot(exeFolder, listSeparator)) {
    exeFolder.remove_suffix(1);
  }
  std::string out;
  out.reserve(exeFolder.size() + 1 + pathEnv.size());
  out.append(exeFolder);
  out += listSeparator;
  out.append(pathEnv);
  return out;
}

std::string FindProgramIn(std::string_view fileName, std::string_view searchList,
                          char listSeparator, char dirSeparator,
                          const std::function<bool(const std::string&)>& isFile) {
  std::size_t pos = 0;
  while (pos <= searchList.size()) {
    std::size_t end = searchList.find(listSeparator, pos);
    if (end == std::string_view::npos) end = searchList.size();
    const std::string_view folder = searchList.substr(pos, end - pos);
    pos = end + 1;
    if (!IsAbsolute(folder, listSeparator)) continue;  // it would name the current directory
    std::string candidate(folder);
    const char last = folder.back();
    if (last != dirSeparator && last != '/' && last != ':') candidate += dirSeparator;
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
