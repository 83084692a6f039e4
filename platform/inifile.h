#pragma once
// A settings file in the private-profile form: "[section]" lines and "key=value" lines, ended by
// CR LF, a lone CR or a lone LF; a UTF-8 byte-order mark at the start is read past and kept.
// Section and key names match without regard to (ASCII) case.
//
// The file is read once by Load, and the reads answer from what it read. Writes are gathered
// and Save puts them all in the file at once: under a lock that other processes' saves of the
// same file wait for, it reads the file as it is then (so that keys another process saved in the
// meantime stay), changes only the written keys' lines (adding keys, sections or the file where
// missing), keeps every other line as it was, and replaces the file as a document is saved
// (filewriter::Write): flushed to the device before it takes the old file's place, so that a
// failed save leaves the old file whole. On Windows the file's name is UTF-8, made wide once for
// every call (filewriter::WidePath). Standard library and the system's file calls only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One key's new value.
struct IniChange {
  std::string section, key, value;
};

class IniFile {
 public:
  // Strings are read up to this many characters.
  static constexpr std::size_t kMaxString = 1023;

  explicit IniFile(std::string path);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  const std::string& Path() const { return path_; }
  bool Exists() const;

  // Reads the whole file in one piece. False, with no keys to read, when it is not a regular
  // file or cannot be read.
  bool Load();

  // From what Load read. The value with blanks around it and one pair of enclosing quotes
  // removed, cut to kMaxString characters; `def` when the key is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // The value read as a number (ParseInteger); `def` when missing or not a number.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t def) const;
  // Any non-zero number is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Each gathers a change for the next Save; nothing is written before it.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Writes the gathered changes, in their order, in one replacement of the file; the reads then
  // answer from the file as written. Throws IniWriteError (naming the file) when it cannot be
  // written, with the file as it was and the changes still gathered.
  void Save();

 private:
  struct Parsed;

  std::string path_;
  std::unique_ptr<Parsed> parsed_;
  std::vector<IniChange> changes_;
};

// A number as the settings reader takes it: leading blanks skipped; then an optional sign and
// decimal digits, or "$" and hexadecimal digits, or, in a text longer than two characters, "0x"
// or "0X" and hexadecimal digits. Hexadecimal values of up to 32 bits wrap to signed (0x80000008
// is -2147483640). Anything else, trailing characters included, gives `def`.
std::int32_t ParseInteger(const std::string& text, std::int32_t def);

// The text of a settings file after the changes, made in their order by the rules of the
// private profile: a key's first line in the first section of its name is replaced; a new key
// goes after its section's last line that is not blank; a new section goes at the end. One pass
// over the text, however many changes.
std::string SetKeysInText(std::string_view text, const std::vector<IniChange>& changes);

// Where the settings file lives: `exeIni` (the executable's path with ".INI") when that file
// already exists (a portable copy); otherwise kulmo.INI in `xdgConfigHome`/kulmo (an absolute
// $XDG_CONFIG_HOME), else in `home`/.config/kulmo. A writable program folder does not take a
// new file: an installed program never writes beside itself.
std::string ChooseIniPath(const std::string& exeIni, bool exeIniExists,
                          const std::string& xdgConfigHome, const std::string& home);

}  // namespace platform
