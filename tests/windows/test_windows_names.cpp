// Names on Windows: the program search path over real folders (";" between entries, "\" in them,
// quoted entries, a drive-relative "C:"), and the document name's last component with "\" and
// ":" separators.
#include <gtest/gtest.h>

#include <string>

#include "app/km_filename.h"
#include "platform/programpath.h"
#include "tests/windows/windows_support.h"

namespace {

using namespace windows_support;

// As the shell's FindProgram asks: an existing file, not a folder.
bool IsFile(const std::string& utf8) {
  const DWORD attributes = ::GetFileAttributesW(Wide(utf8).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The process's current folder for the life of the object.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::wstring& path) {
    wchar_t old[4096];
    old_.assign(old, ::GetCurrentDirectoryW(4096, old));
    ok_ = ::SetCurrentDirectoryW(path.c_str());
  }
  ~CurrentFolder() { ::SetCurrentDirectoryW(old_.c_str()); }
  bool Ok() const { return ok_; }

 private:
  std::wstring old_;
  bool ok_ = false;
};

TEST(WindowsProgramPath, FindsProgramsInRealFolders) {
  Folder folder;
  const std::string root = Utf8(folder.Path());
  for (const wchar_t* dir : {L"tools dir", L"a;b", L"current", L"\u05DB\u05DC\u05D9\u05DD"}) {
    ASSERT_TRUE(::CreateDirectoryW((folder / dir).c_str(), nullptr));
    ASSERT_TRUE(Put(folder / (std::wstring(dir) + L"\\SARKAN.EXE"), "MZ"));
  }
  const std::string tools = root + "\\tools dir", semicolon = root + "\\a;b",
                    hebrew = folder.Utf8Path(L"\u05DB\u05DC\u05D9\u05DD");
  // The drive of the folder with the current folder on it, as in "C:" alone.
  const std::string drive = root.substr(0, 2);
  const CurrentFolder current(folder / L"current");
  ASSERT_TRUE(current.Ok());
  ASSERT_TRUE(IsFile(drive + "SARKAN.EXE")) << "the current folder holds one";

  struct Case {
    const char* what;
    std::string list, expected;
  };
  const Case cases[] = {
      {"a folder with a blank", "C:\\nothing;" + tools, tools + "\\SARKAN.EXE"},
      {"a folder ending in \\", tools + "\\", tools + "\\SARKAN.EXE"},
      {"a Hebrew folder", hebrew, hebrew + "\\SARKAN.EXE"},
      {"a quoted entry", "\"" + tools + "\"", tools + "\\SARKAN.EXE"},
      {"a quoted entry holding ;", "C:\\nothing;\"" + semicolon + "\";" + tools,
       semicolon + "\\SARKAN.EXE"},
      {"unquoted, ; splits the folder's name", semicolon + ";" + tools, tools + "\\SARKAN.EXE"},
      {"a drive alone names its current folder", drive + ";" + tools, tools + "\\SARKAN.EXE"},
      {"a folder relative to a drive's current folder", drive + "..\\current", ""},
      {"a drive's root is a folder", drive + "\\;" + tools, tools + "\\SARKAN.EXE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FindProgramIn("SARKAN.EXE", c.list, ';', '\\', IsFile), c.expected)
        << c.what;
  }

  // The program's own folder may hold the list separator: it still comes first.
  const std::string searchPath = platform::ProgramSearchPathFrom(semicolon, tools, ';');
  EXPECT_EQ(platform::FindProgramIn("SARKAN.EXE", searchPath, ';', '\\', IsFile),
            semicolon + "\\SARKAN.EXE")
      << searchPath;
}

TEST(WindowsFileName, BackslashAndDriveSeparators) {
  struct Case {
    const char* name;
    bool hasExtension;
    const char* last;
  };
  const Case cases[] = {
      {"C:\\DOCS\\A.TXT", true, "A.TXT"},
      {"C:\\DOCS.OLD\\README", false, "README"},
      {"C:A.TXT", true, "A.TXT"},  // a drive's current folder
      {"D:", false, ""},
      {"\\\\server\\share\\notes", false, "notes"},
      {"C:/DOCS\\sub/notes.txt", true, "notes.txt"},
      {"C:\\DOCS\\", false, ""},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt", true, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(km_filename::HasExtension(c.name), c.hasExtension) << c.name;
    EXPECT_EQ(km_filename::LastComponent(c.name), c.last) << c.name;
  }
}

}  // namespace
