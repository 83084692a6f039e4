#include "platform/inifile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/errors.h"
#include "platform/filewriter.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (IsBlank(s[b]) || s[b] == '\r')) ++b;
  while (e > b && (IsBlank(s[e - 1]) || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One line of the file, without its line break.
struct Line {
  std::size_t begin, end;  // the text, [begin, end)
  std::size_t next;        // where the following line begins
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::size_t stop = nl == std::string::npos ? text.size() : nl;
    std::size_t end = stop;
    if (end > pos && text[end - 1] == '\r') --end;
    lines.push_back({pos, end, nl == std::string::npos ? text.size() : nl + 1});
    pos = lines.back().next;
  }
  return lines;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionOf(std::string_view line) {
  const std::string t = Trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  return Trim(std::string_view(t).substr(1, (close == std::string::npos ? t.size() : close) - 1));
}

// The key of a "key=value" line and where its value begins.
std::optional<std::pair<std::string, std::size_t>> KeyOf(std::string_view line) {
  const std::string t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{Trim(line.substr(0, eq)), eq + 1};
}

struct Found {
  std::vector<Line> lines;
  std::optional<std::size_t> section;  // index of the section's header line
  std::optional<std::size_t> key;      // index of the key's line
  std::size_t sectionEnd = 0;          // index after the section's last line
};

Found Find(const std::string& text, const std::string& section, const std::string& key) {
  Found f;
  f.lines = SplitLines(text);
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const std::string_view line(text.data() + f.lines[i].begin, f.lines[i].end - f.lines[i].begin);
    if (auto name = SectionOf(line)) {
      if (f.section) break;
      if (SameName(*name, section)) f.section = i;
      continue;
    }
    if (!f.section) continue;
    f.sectionEnd = i + 1;
    if (auto k = KeyOf(line); k && !f.key && SameName(k->first, key)) f.key = i;
  }
  if (f.section && f.sectionEnd == 0) f.sectionEnd = *f.section + 1;
  return f;
}

std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw IniWriteError("Cannot write " + path + ": " + why);
}

std::string ErrnoText(int e) { return std::strerror(e); }

void Replace(const std::string& path, const std::string& text) {
  std::error_code ec;
  if (fs::exists(path, ec)) {
    // A file that may not be written stays as it is, even where its folder would allow a rename.
    std::FILE* probe = std::fopen(path.c_str(), "r+b");
    if (!probe) Fail(path, ErrnoText(errno));
    std::fclose(probe);
  }
  // The document writer's guarantees: flushed before the rename, owner and mode kept, in place
  // where a replacement is impossible.
  try {
    filewriter::Write(path, text);
  } catch (const filewriter::WriteError& e) {
    Fail(path, ErrnoText(e.error()));
  }
}

}  // namespace

bool IniFile::Exists() const {
  std::error_code ec;
  return fs::is_regular_file(path_, ec);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  const std::optional<std::string> text = ReadText(path_);
  if (!text) return def;
  const Found f = Find(*text, section, key);
  if (!f.key) return def;
  const Line& line = f.lines[*f.key];
  const std::string_view whole(text->data() + line.begin, line.end - line.begin);
  std::string value = Trim(whole.substr(KeyOf(whole)->second));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.size() > kMaxString) value.resize(kMaxString);
  return value;
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t def) const {
  const std::string value = ReadString(section, key, std::string());
  return value.empty() ? def : ParseInteger(value, def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  std::error_code ec;
  std::string text;
  if (fs::exists(path_, ec)) {
    std::optional<std::string> old = ReadText(path_);
    // Writing without having read would drop every other line.
    if (!old) Fail(path_, ErrnoText(errno));
    text = std::move(*old);
  }
  Replace(path_, SetKeyInText(text, section, key, value));
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string SetKeyInText(const std::string& text, const std::string& section,
                         const std::string& key, const std::string& value) {
  const std::string nl = text.find("\r\n") != std::string::npos ? "\r\n"
                         : text.find('\n') != std::string::npos ? "\n"
                                                                : "\r\n";
  const std::string entry = key + "=" + value;
  const Found f = Find(text, section, key);
  if (f.key) {
    const Line& line = f.lines[*f.key];
    return text.substr(0, line.begin) + entry + text.substr(line.end);
  }
  if (f.section) {
    // After the section's last line that is not blank.
    std::size_t last = f.sectionEnd - 1;
    while (last > *f.section) {
      const Line& l = f.lines[last];
      if (!Trim(std::string_view(text).substr(l.begin, l.end - l.begin)).empty()) break;
      --last;
    }
    const Line& after = f.lines[last];
    std::string head = text.substr(0, after.next);
    if (after.next == text.size() && after.end == text.size()) head += nl;  // no break at the end
    return head + entry + nl + text.substr(after.next);
  }
  std::string head = text;
  if (!head.empty() && head.back() != '\n') head += nl;
  return head + "[" + section + "]" + nl + entry + nl;
}

std::int32_t ParseInteger(const std::string& raw, std::int32_t def) {
  std::string_view s(raw);
  // "0x" and "0X" stand for "$" in a value of more than two characters.
  std::string converted;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    converted = "$" + std::string(s.substr(2));
    s = converted;
  }
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  if (i == s.size()) return def;
  std::uint64_t n = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return def;
    n = n * (hex ? 16 : 10) + std::uint64_t(digit);
    if (n > 0xFFFFFFFFull) return def;
  }
  if (hex) {
    const std::uint32_t bits = negative ? 0u - std::uint32_t(n) : std::uint32_t(n);
    return std::int32_t(bits);
  }
  if (negative ? n > 0x80000000ull : n > 0x7FFFFFFFull) return def;
  return negative ? std::int32_t(0 - std::int64_t(n)) : std::int32_t(n);
}

std::string ChooseIniPath(const std::string& exeIni, bool exeIniExists,
                          const std::string& xdgConfigHome, const std::string& home) {
  if (exeIniExists) return exeIni;
  const fs::path base = !xdgConfigHome.empty() && fs::path(xdgConfigHome).is_absolute()
                            ? fs::path(xdgConfigHome)
                            : fs::path(home) / ".config";
  return (base / "kulmo" / "kulmo.INI").string();
}

}  // namespace platform
