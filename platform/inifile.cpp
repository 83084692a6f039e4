#include "platform/inifile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/lines.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kNone = std::size_t(-1);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

struct CaseBlindHash {
  std::size_t operator()(std::string_view s) const {
    std::uint64_t h = 14695981039346656037u;  // FNV-1a
    for (char c : s) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211u;
    return static_cast<std::size_t>(h);
  }
};
struct CaseBlindEqual {
  bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};
template <typename Value>
using CaseBlindMap = std::unordered_map<std::string_view, Value, CaseBlindHash, CaseBlindEqual>;

std::size_t Offset(std::string_view whole, std::string_view part) {
  return static_cast<std::size_t>(part.data() - whole.data());
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  return Trim(t.substr(1, (close == std::string_view::npos ? t.size() : close) - 1));
}

// The key of a "key=value" line and where its value begins in the line.
std::optional<std::pair<std::string_view, std::size_t>> KeyOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{Trim(line.substr(0, eq)), eq + 1};
}

struct Section {
  std::string_view name;
  std::size_t header;  // where its header line begins
  std::size_t body;    // where the line after the header begins
  std::size_t end;     // where the next section's header begins, or the text's end
  bool headerEnded;    // the header line has a line break
};

// Every section of a text, in one pass.
std::vector<Section> Sections(std::string_view text) {
  std::vector<Section> sections;
  const std::string_view body = text.substr(text.starts_with(kByteOrderMark) ? 3 : 0);
  for (const lines::Line& line : lines::Split(body)) {
    const std::optional<std::string_view> name = SectionOf(line.text);
    if (!name) continue;
    const std::size_t at = Offset(text, line.text);
    if (!sections.empty()) sections.back().end = at;
    sections.push_back(
        {*name, at, line.Next(text), text.size(), line.ending != lines::Break::None});
  }
  return sections;
}

// The first section of the name; kNone for none.
std::size_t FindSection(const std::vector<Section>& sections, std::string_view name) {
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (SameName(sections[i].name, name)) return i;
  return kNone;
}

// A key's line: its text [begin, end) and where its value begins.
struct KeyLine {
  std::size_t begin, end, value;
};

// Calls `each(key, line)` for every key line of a section and `content(line)` for every line
// of it that is not blank.
template <typename EachKey, typename EachContent>
void ScanSection(std::string_view text, const Section& s, EachKey each, EachContent content) {
  for (const lines::Line& line : lines::Split(text.substr(s.body, s.end - s.body))) {
    if (Trim(line.text).empty()) continue;
    content(line);
    if (const auto key = KeyOf(line.text)) {
      const std::size_t begin = Offset(text, line.text);
      each(key->first, KeyLine{begin, begin + line.text.size(), begin + key->second});
    }
  }
}

// The line break that lines added to a text end with: the text's own, CR LF for a text
// without one.
std::string_view LineBreakOf(std::string_view text) {
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  if (text.find('\n') != std::string_view::npos) return "\n";
  if (text.find('\r') != std::string_view::npos) return "\r";
  return "\r\n";
}

// A name as the system's calls take it: on Windows the UTF-8 name made wide, once
// (filewriter::WidePath; empty for a name that is not UTF-8), elsewhere its bytes.
#ifdef _WIN32
using SystemName = std::wstring;
SystemName SystemNameOf(const std::string& path) { return filewriter::WidePath(path); }
#else
using SystemName = std::string;
SystemName SystemNameOf(const std::string& path) { return path; }
#endif

// A regular file, and whether there is anything of the name at all (one that cannot be looked at
// counts: writing it without having read it would drop every other line).
bool IsRegularFile(const SystemName& name) {
#ifdef _WIN32
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  return !name.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
#else
  std::error_code ec;
  return fs::is_regular_file(name, ec);
#endif
}
bool Present(const SystemName& name) {
#ifdef _WIN32
  if (name.empty()) return false;
  if (::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
#else
  std::error_code ec;
  return fs::exists(name, ec);
#endif
}

std::optional<std::string> ReadText(const SystemName& name) {
  std::ifstream in(fs::path(name), std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::string text;
  const std::streamoff size = in.tellg();
  if (size >= 0) {
    text.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    if (in.good() && in.peek() == std::ifstream::traits_type::eof()) return text;
    in.clear();  // grew while read: the rest too
  }
  std::ostringstream rest;
  rest << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text + rest.str();
}

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw IniWriteError("Cannot write " + path + ": " + why);
}

// How long a save waits for another process's save of the same file. A holder that does not let
// go in that time is stopped or hung; the save then goes on without the lock.
constexpr auto kLockWait = std::chrono::seconds(10);

// The advisory lock of a settings file, held from the read to the rename: on the file named
// as it with ".lock", which stays; where the folder takes no new file, on the settings file
// itself, which is then written in place.
class SaveLock {
 public:
  explicit SaveLock(const SystemName& path) {
    // Nothing there to lock: the save creates the file or fails.
    if (path.empty() || !Open(path)) return;
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::milliseconds(1);
    while (!Settled()) {
      if (std::chrono::steady_clock::now() >= until) return;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }
  ~SaveLock() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
#ifdef _WIN32
  bool Open(const std::wstring& path) {
    handle_ = ::CreateFileW((path + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle_ != INVALID_HANDLE_VALUE;
  }
  // Locked, or the lock cannot be had at all; false while another process holds it.
  bool Settled() {
    OVERLAPPED whole{};
    if (::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole))
      return true;
    return ::GetLastError() != ERROR_LOCK_VIOLATION;
  }
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  bool Open(const std::string& path) {
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    return fd_ >= 0;
  }
  bool Settled() {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    return errno != EWOULDBLOCK && errno != EINTR;
  }
  int fd_ = -1;
#endif
};

}  // namespace

// The text read or written, its sections found when it is first read from.
struct IniFile::Parsed {
  explicit Parsed(std::string t) : text(std::move(t)) {}
  const std::vector<Section>& Sections() const {
    if (!sections) sections = platform::Sections(text);
    return *sections;
  }
  std::string text;
  mutable std::optional<std::vector<Section>> sections;
  // The first line of each key of a section, by section, made when the section is first read.
  mutable std::unordered_map<std::size_t, CaseBlindMap<KeyLine>> keys;
};

IniFile::IniFile(std::string path) : path_(std::move(path)) {}
IniFile::~IniFile() = default;

bool IniFile::Exists() const { return IsRegularFile(SystemNameOf(path_)); }

bool IniFile::Load() {
  parsed_.reset();
  const SystemName name = SystemNameOf(path_);
  if (!IsRegularFile(name)) return false;
  std::optional<std::string> text = ReadText(name);
  if (!text) return false;
  parsed_ = std::make_unique<Parsed>(std::move(*text));
  return true;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  if (!parsed_) return def;
  const std::vector<Section>& sections = parsed_->Sections();
  const std::size_t s = FindSection(sections, section);
  if (s == kNone) return def;
  const std::string_view text = parsed_->text;
  const auto [entry, made] = parsed_->keys.try_emplace(s);
  CaseBlindMap<KeyLine>& index = entry->second;
  if (made)
    ScanSection(
        text, sections[s],
        [&index](std::string_view k, KeyLine line) { index.try_emplace(k, line); },
        [](const lines::Line&) {});
  const auto found = index.find(key);
  if (found == index.end()) return def;
  const KeyLine& line = found->second;
  std::string_view value = Trim(text.substr(line.value, line.end - line.value));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, kMaxString));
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
  changes_.push_back({section, key, value});
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::Save() {
  const SystemName name = SystemNameOf(path_);
  const SaveLock lock(name);
  std::string text;
  if (Present(name)) {
    std::optional<std::string> old = ReadText(name);
    // Writing without having read would drop every other line.
    if (!old) Fail(path_, std::strerror(errno));
    text = std::move(*old);
  }
  std::string updated = SetKeysInText(text, changes_);
  // The document writer's guarantees: flushed before the rename, owner and mode kept, in place
  // where a replacement is impossible, a file that may not be written left as it is.
  try {
    filewriter::Write(path_, updated);
  } catch (const filewriter::WriteError& e) {
    Fail(path_, std::strerror(e.error()));
  }
  changes_.clear();
  parsed_ = std::make_unique<Parsed>(std::move(updated));
}

std::string SetKeysInText(std::string_view text, const std::vector<IniChange>& changes) {
  const std::vector<Section> sections = Sections(text);
  const std::string_view nl = LineBreakOf(text);

  // The changes by section and key: a key written twice takes the last change, at the place of
  // the first.
  struct Entry {
    const IniChange* change;
    std::optional<KeyLine> line;
  };
  struct Group {
    std::size_t section;    // kNone for a new section
    std::string_view name;  // a new section's
    std::vector<Entry> entries;
    CaseBlindMap<std::size_t> byKey;
  };
  std::vector<Group> groups;
  for (const IniChange& change : changes) {
    const std::size_t s = FindSection(sections, change.section);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return s != kNone ? g.section == s : g.section == kNone && SameName(g.name, change.section);
    });
    if (group == groups.end())
      group = groups.insert(groups.end(), Group{s, change.section, {}, {}});
    const auto [at, added] = group->byKey.try_emplace(change.key, group->entries.size());
    if (added)
      group->entries.push_back({&change, std::nullopt});
    else
      group->entries[at->second].change = &change;
  }

  auto entryText = [](const IniChange& c) { return c.key + "=" + c.value; };
  struct Edit {
    std::size_t begin, end;
    std::string text;
  };
  std::vector<Edit> edits;
  for (Group& g : groups) {
    if (g.section == kNone) continue;
    const Section& s = sections[g.section];
    // New keys go after the section's last line that is not blank.
    std::size_t insertAt = s.body;
    bool ended = s.headerEnded;
    ScanSection(
        text, s,
        [&g](std::string_view key, KeyLine line) {
          const auto found = g.byKey.find(key);
          if (found != g.byKey.end() && !g.entries[found->second].line)
            g.entries[found->second].line = line;
        },
        [&](const lines::Line& line) {
          insertAt = line.Next(text);
          ended = line.ending != lines::Break::None;
        });
    std::string added;
    for (const Entry& e : g.entries) {
      if (e.line)
        edits.push_back({e.line->begin, e.line->end, entryText(*e.change)});
      else
        added.append(entryText(*e.change)).append(nl);
    }
    if (!added.empty())
      edits.push_back({insertAt, insertAt, (ended ? "" : std::string(nl)) + added});
  }
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return a.begin < b.begin; });

  std::string out;
  std::size_t more = 0;
  for (const Edit& e : edits) more += e.text.size();
  out.reserve(text.size() + more);
  std::size_t at = 0;
  for (const Edit& e : edits) {
    out.append(text.substr(at, e.begin - at)).append(e.text);
    at = e.end;
  }
  out.append(text.substr(at));
  const std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  for (const Group& g : groups) {
    if (g.section != kNone) continue;
    if (out.size() > start && out.back() != '\n' && out.back() != '\r') out.append(nl);
    out.append("[").append(g.name).append("]").append(nl);
    for (const Entry& e : g.entries) out.append(entryText(*e.change)).append(nl);
  }
  return out;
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
