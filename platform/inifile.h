#pragma once
// A settings file in the private-profile form: "[section]" lines and "key=value" lines. Section
// and key names match without regard to (ASCII) case. Every read and every write opens the file
// afresh; a write changes only its key's line (adding the key, the section or the file when
// missing), keeps every other line as it was, and replaces the file as a document is saved
// (filewriter::Write): flushed to the device before it takes the old file's place, so that a
// failed write leaves the old file whole. Standard library and the system's file calls only.
#include <cstdint>
#include <string>

namespace platform {

class IniFile {
 public:
  // Strings are read up to this many characters.
  static constexpr std::size_t kMaxString = 1023;

  explicit IniFile(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }
  bool Exists() const;

  // The value with blanks around it and one pair of enclosing quotes removed, cut to
  // kMaxString characters; `def` when the key is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // The value read as a number (ParseInteger); `def` when missing or not a number.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t def) const;
  // Any non-zero number is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Each throws IniWriteError (naming the file) when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  std::string path_;
};

// A number as the settings reader takes it: leading blanks skipped; then an optional sign and
// decimal digits, or "$" and hexadecimal digits, or, in a text longer than two characters, "0x"
// or "0X" and hexadecimal digits. Hexadecimal values of up to 32 bits wrap to signed (0x80000008
// is -2147483640). Anything else, trailing characters included, gives `def`.
std::int32_t ParseInteger(const std::string& text, std::int32_t def);

// The text of a file after setting one key (the rules of IniFile's writes).
std::string SetKeyInText(const std::string& text, const std::string& section,
                         const std::string& key, const std::string& value);

// Where the settings file lives: `exeIni` (the executable's path with ".INI") when that file
// already exists (a portable copy); otherwise kulmo.INI in `xdgConfigHome`/kulmo (an absolute
// $XDG_CONFIG_HOME), else in `home`/.config/kulmo. A writable program folder does not take a
// new file: an installed program never writes beside itself.
std::string ChooseIniPath(const std::string& exeIni, bool exeIniExists,
                          const std::string& xdgConfigHome, const std::string& home);

}  // namespace platform
