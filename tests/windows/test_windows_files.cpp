// The file writer and the settings file on Windows' own faults: Hebrew file and folder names in
// either ANSI code page, a user's file named like the temporary file, many saves in one folder,
// a hidden file, a hard link, a file another process holds open, a read-only file, a path of 300
// characters. Each checks what is on disk afterwards through the wide API.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/inifile.h"
#include "tests/windows/windows_support.h"

// After windows.h, which it needs.
#include <shellapi.h>

namespace {

using namespace windows_support;

const std::wstring kShalom = L"\u05E9\u05DC\u05D5\u05DD";  // a Hebrew word
const std::wstring kFolderName = L"\u05EA\u05D9\u05E7\u05D9\u05D9\u05D4";

DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

FILETIME CreationTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftCreationTime;
}

// Another process that holds the file open for reading, sharing it as `share` says, until the
// object goes. The process is this test program, started with --hold.
class HeldOpen {
 public:
  HeldOpen(const std::wstring& path, DWORD share) {
    static int serial = 0;
    const std::wstring tag =
        std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    const std::wstring ready = L"kulmo-ready-" + tag, quit = L"kulmo-quit-" + tag;
    ready_ = ::CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    quit_ = ::CreateEventW(nullptr, TRUE, FALSE, quit.c_str());
    wchar_t exe[4096];
    ::GetModuleFileNameW(nullptr, exe, 4096);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --hold " + std::to_wstring(share) +
                           L" " + ready + L" " + quit + L" \"" + path + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &start, &process_))
      return;
    const HANDLE either[] = {ready_, process_.hProcess};
    holding_ = ::WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
  }
  ~HeldOpen() {
    ::SetEvent(quit_);
    if (process_.hProcess) {
      ::WaitForSingleObject(process_.hProcess, 30000);
      ::CloseHandle(process_.hProcess);
      ::CloseHandle(process_.hThread);
    }
    ::CloseHandle(ready_);
    ::CloseHandle(quit_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool Holding() const { return holding_; }

 private:
  HANDLE ready_ = nullptr, quit_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool holding_ = false;
};

// The other side of HeldOpen: --hold SHARE READY QUIT PATH.
int Hold(int argc, wchar_t** argv) {
  if (argc != 6) return 2;
  const HANDLE file = ::CreateFileW(argv[5], GENERIC_READ, DWORD(std::stoul(argv[2])), nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
  const HANDLE quit = ::OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
  ::SetEvent(ready);
  ::WaitForSingleObject(quit, 60000);
  ::CloseHandle(file);
  return 0;
}

// What a write did: written, refused with a WriteError (its error number), or anything else.
struct Outcome {
  enum Kind { kWrote, kWriteError, kOther } kind;
  int error = 0;
  std::string what;
};

Outcome TryWrite(const std::string& path, const std::string& bytes) {
  try {
    filewriter::Write(path, bytes);
    return {Outcome::kWrote, 0, {}};
  } catch (const filewriter::WriteError& e) {
    return {Outcome::kWriteError, e.error(), e.what()};
  } catch (const std::exception& e) {
    return {Outcome::kOther, 0, e.what()};
  }
}

// A name in UTF-8 is the file of that name, in any code page; a name in the code page's own
// bytes (as Qt encodes names for the system's 8-bit calls) is no name the writer knows: it
// fails as a write fails, and its stamp says there is no such file.
TEST(WindowsWriter, HebrewFileAndFolderNames) {
  Folder folder;
  ASSERT_TRUE(::CreateDirectoryW((folder / kFolderName).c_str(), nullptr));
  struct Case {
    const char* what;
    std::wstring file;  // the file's wide name
    std::string path;   // the name the writer is given
  };
  const Case cases[] = {
      {"a Hebrew name in a Hebrew folder", folder / (kShalom + L".txt"),
       folder.Utf8Path(kShalom + L".txt")},
      {"two Hebrew folders", folder / (kFolderName + L"\\" + kShalom),
       folder.Utf8Path(kFolderName + L"\\" + kShalom)},
      {"forward slashes", folder / (kFolderName + L"\\a.txt"),
       Utf8(folder.Path()) + "/" + Utf8(kFolderName) + "/a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string bytes : {"first", "the second text\r\n"}) {  // created, then replaced
      const Outcome o = TryWrite(c.path, bytes);
      ASSERT_EQ(o.kind, Outcome::kWrote) << o.what;
      EXPECT_EQ(Get(c.file), bytes);
      const filewriter::Stamp stamp = filewriter::StampOf(c.path);
      EXPECT_TRUE(stamp.exists);
      EXPECT_EQ(stamp.size, std::int64_t(bytes.size()));
    }
  }
  EXPECT_EQ(folder.Entries(), (std::vector<std::wstring>{kShalom + L".txt", kFolderName}))
      << "nothing left beside the documents";

  const std::string ansi = Ansi(folder / (kShalom + L".txt"));
  filewriter::Stamp stamp;
  EXPECT_NO_THROW(stamp = filewriter::StampOf(ansi));
  EXPECT_FALSE(stamp.exists);
  const Outcome o = TryWrite(ansi, "lost");
  EXPECT_EQ(o.kind, Outcome::kWriteError) << o.what;
  EXPECT_EQ(Get(folder / (kShalom + L".txt")), "the second text\r\n");
  EXPECT_EQ(folder.Entries(), (std::vector<std::wstring>{kShalom + L".txt", kFolderName}));
}

// The temporary file has a name of its own, never one that a user's file already has.
TEST(WindowsWriter, AUsersFileNamedLikeTheTemporaryFileIsLeftAlone) {
  Folder folder;
  const std::wstring mine = folder / L"~kulmo.tmp";
  ASSERT_TRUE(Put(mine, "the user's own"));
  ASSERT_TRUE(Put(folder / L"doc.txt", "old"));
  for (const wchar_t* name : {L"doc.txt", L"new.txt"}) {
    const Outcome o = TryWrite(folder.Utf8Path(name), "new text");
    ASSERT_EQ(o.kind, Outcome::kWrote) << o.what;
    EXPECT_EQ(Get(folder / name), "new text");
  }
  EXPECT_EQ(Get(mine), "the user's own");
  EXPECT_EQ(folder.Entries(), (std::vector<std::wstring>{L"doc.txt", L"new.txt", L"~kulmo.tmp"}));
}

// Saves of different documents in one folder at the same time, as two windows make them: each
// document ends with its own last text.
TEST(WindowsWriter, ManySavesInOneFolderKeepTheirOwnText) {
  Folder folder;
  constexpr int kWriters = 8, kSaves = 25;
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&folder, &failed, w] {
      const std::string path = folder.Utf8Path(L"doc" + std::to_wstring(w) + L".txt");
      for (int s = 0; s < kSaves; ++s) {
        if (TryWrite(path, std::string(1000 + s, char('a' + w))).kind != Outcome::kWrote) ++failed;
      }
    });
  }
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(failed, 0);
  std::vector<std::wstring> expected;
  for (int w = 0; w < kWriters; ++w) {
    const std::wstring name = L"doc" + std::to_wstring(w) + L".txt";
    EXPECT_TRUE(Get(folder / name) == std::string(1000 + kSaves - 1, char('a' + w))) << w;
    expected.push_back(name);
  }
  EXPECT_EQ(folder.Entries(), expected);
}

// The replacement takes the old file's attributes and creation time. Wine keeps no creation
// time that a program sets, so that part is checked on Windows only.
TEST(WindowsWriter, AHiddenFileStaysHiddenWithItsCreationTime) {
  Folder folder;
  const std::wstring doc = folder / L"hidden.txt";
  ASSERT_TRUE(Put(doc, "old"));
  FILETIME created{};
  created.dwHighDateTime = 30000000;  // in 2011
  {
    const HANDLE h =
        ::CreateFileW(doc.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(h, &created, nullptr, nullptr));
    ::CloseHandle(h);
  }
  ASSERT_TRUE(::SetFileAttributesW(doc.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const Outcome o = TryWrite(folder.Utf8Path(L"hidden.txt"), "new text");
  ASSERT_EQ(o.kind, Outcome::kWrote) << o.what;
  EXPECT_EQ(Get(doc), "new text");
  EXPECT_TRUE(Attributes(doc) & FILE_ATTRIBUTE_HIDDEN);
  if (!UnderWine()) {
    const FILETIME now = CreationTime(doc);
    EXPECT_EQ(::CompareFileTime(&created, &now), 0);
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{L"hidden.txt"});
}

// A file of two names keeps them both: it is written in place, longer and then shorter.
TEST(WindowsWriter, AHardLinkedFileIsWrittenInPlace) {
  Folder folder;
  const std::wstring doc = folder / L"doc.txt", other = folder / L"other name.txt";
  ASSERT_TRUE(Put(doc, "the old text"));
  ASSERT_TRUE(::CreateHardLinkW(other.c_str(), doc.c_str(), nullptr));
  for (const std::string bytes : {"a longer text than the old one", "short"}) {
    const Outcome o = TryWrite(folder.Utf8Path(L"doc.txt"), bytes);
    ASSERT_EQ(o.kind, Outcome::kWrote) << o.what;
    EXPECT_EQ(Get(doc), bytes);
    EXPECT_EQ(Get(other), bytes);
  }
  EXPECT_EQ(folder.Entries(), (std::vector<std::wstring>{L"doc.txt", L"other name.txt"}));
}

// A reader that lets others write does not stop a save, which then goes in place; one that does
// not fails it, with the old text whole.
TEST(WindowsWriter, AFileHeldOpenByAnotherProcess) {
  struct Case {
    const char* what;
    DWORD share;
    bool saved;
  };
  const Case cases[] = {
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"shared for everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
      {"shared for reading only", FILE_SHARE_READ, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    const std::wstring doc = folder / (kShalom + L".txt");
    ASSERT_TRUE(Put(doc, "the old text"));
    {
      const HeldOpen reader(doc, c.share);
      ASSERT_TRUE(reader.Holding());
      const Outcome o = TryWrite(folder.Utf8Path(kShalom + L".txt"), "new");
      EXPECT_EQ(o.kind, c.saved ? Outcome::kWrote : Outcome::kWriteError) << o.what;
      EXPECT_EQ(Get(doc), c.saved ? "new" : "the old text");
    }
    // The old text that the reader still held goes with it.
    EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{kShalom + L".txt"});
  }
}

// A read-only file is refused, as Windows refuses it: its text and its attribute stay.
TEST(WindowsWriter, AReadOnlyFileIsRefused) {
  Folder folder;
  const std::wstring doc = folder / L"locked.txt";
  ASSERT_TRUE(Put(doc, "kept"));
  ASSERT_TRUE(::SetFileAttributesW(doc.c_str(), FILE_ATTRIBUTE_READONLY));
  const Outcome o = TryWrite(folder.Utf8Path(L"locked.txt"), "lost");
  EXPECT_EQ(o.kind, Outcome::kWriteError) << o.what;
  EXPECT_EQ(o.error, EACCES) << o.what;
  EXPECT_EQ(Get(doc), "kept");
  EXPECT_TRUE(Attributes(doc) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{L"locked.txt"});
}

// Longer than MAX_PATH: created, replaced, written in place through a second name, stamped.
TEST(WindowsWriter, APathOf300Characters) {
  Folder folder;
  std::wstring dir = folder.Path();
  const std::wstring name = L"\\doc.txt";
  while (dir.size() + name.size() < 300) {
    dir += L"\\" + std::wstring(std::min<std::size_t>(60, 300 - dir.size() - name.size()), L'd');
    ASSERT_TRUE(::CreateDirectoryW(Folder::LongForm(dir).c_str(), nullptr));
  }
  const std::wstring doc = dir + name;
  ASSERT_GE(doc.size(), 300u);
  for (const std::string bytes : {"created", "replaced"}) {
    const Outcome o = TryWrite(Utf8(doc), bytes);
    ASSERT_EQ(o.kind, Outcome::kWrote) << o.what;
    EXPECT_EQ(Get(Folder::LongForm(doc)), bytes);
  }
  const std::wstring other = Folder::LongForm(dir + L"\\other.txt");
  ASSERT_TRUE(::CreateHardLinkW(other.c_str(), Folder::LongForm(doc).c_str(), nullptr));
  const Outcome o = TryWrite(Utf8(doc), "in place");
  ASSERT_EQ(o.kind, Outcome::kWrote) << o.what;
  EXPECT_EQ(Get(other), "in place");
  const filewriter::Stamp stamp = filewriter::StampOf(Utf8(doc));
  EXPECT_TRUE(stamp.exists);
  EXPECT_EQ(stamp.size, 8);
}

// Another program's file put in the document's place with the same size and modification time
// is another file: its stamp differs.
TEST(WindowsWriter, AFileRenamedOverTheDocumentChangesItsStamp) {
  Folder folder;
  const std::wstring doc = folder / L"doc.txt", copy = folder / L"copy.txt";
  ASSERT_TRUE(Put(doc, "text one"));
  ASSERT_TRUE(Put(copy, "text two"));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExW(doc.c_str(), GetFileExInfoStandard, &data));
  {
    const HANDLE h =
        ::CreateFileW(copy.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &data.ftLastWriteTime));
    ::CloseHandle(h);
  }
  const filewriter::Stamp before = filewriter::StampOf(folder.Utf8Path(L"doc.txt"));
  ASSERT_TRUE(before.exists);
  EXPECT_EQ(filewriter::StampOf(folder.Utf8Path(L"doc.txt")), before) << "unchanged, the same";
  ASSERT_TRUE(::MoveFileExW(copy.c_str(), doc.c_str(), MOVEFILE_REPLACE_EXISTING));
  const filewriter::Stamp after = filewriter::StampOf(folder.Utf8Path(L"doc.txt"));
  EXPECT_EQ(after.size, before.size);
  EXPECT_EQ(after.mtimeNs, before.mtimeNs);
  EXPECT_NE(after, before);
}

// The error number a stream on `path` throws as it opens, 0 when it opens.
int StreamOpenError(const std::string& path) {
  try {
    filewriter::Stream stream(path);
    return 0;
  } catch (const filewriter::WriteError& e) {
    return e.error();
  }
}

// The writer's stream, as a PDF is printed: the file takes the new bytes only when the stream is
// committed, under a temporary name of the stream's own; what it may not write is refused at
// once.
TEST(WindowsWriter, AStreamTakesTheFilesPlaceOnlyWhenCommitted) {
  Folder folder;
  const std::wstring pdf = folder / (kShalom + L".pdf"), mine = folder / L"~kulmo-stream.tmp";
  ASSERT_TRUE(Put(pdf, "old"));
  ASSERT_TRUE(Put(mine, "the user's own"));
  const std::string path = folder.Utf8Path(kShalom + L".pdf");
  {
    filewriter::Stream stream(path);
    stream.Write(std::string(3 * filewriter::Stream::kPiece, 'n'));  // past a piece: on disk
  }
  EXPECT_EQ(Get(pdf), "old") << "given up: the old file stays";
  {
    filewriter::Stream stream(path);
    stream.Write("new ");
    stream.Write("bytes");
    stream.Commit();
  }
  EXPECT_EQ(Get(pdf), "new bytes");
  EXPECT_EQ(Get(mine), "the user's own");
  EXPECT_EQ(folder.Entries(), (std::vector<std::wstring>{L"~kulmo-stream.tmp", kShalom + L".pdf"}));

  ASSERT_TRUE(::SetFileAttributesW(pdf.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(StreamOpenError(path), EACCES);
  EXPECT_EQ(Get(pdf), "new bytes");
  EXPECT_EQ(StreamOpenError(Utf8(folder.Path())), EISDIR);
  EXPECT_EQ(StreamOpenError(folder.Utf8Path(L"none\\out.pdf")), ENOENT);
}

// ---------------------------------------------------------------------------------------------
// The settings file

const std::string kSettings = "; the user's note\r\n[KULMO]\r\nFontSize=12\r\n[Other]\r\nA=1\r\n";

// In a folder named in Hebrew, under a Hebrew name too: found, read, and one key written with
// every other line kept; the lock beside it.
TEST(WindowsSettings, AFileInAHebrewFolderIsReadAndWrittenWhole) {
  for (const std::wstring& name : {std::wstring(L"kulmo.INI"), kShalom + L".INI"}) {
    SCOPED_TRACE(Utf8(name));
    Folder folder;
    ASSERT_TRUE(Put(folder / name, kSettings));
    platform::IniFile ini(folder.Utf8Path(name));
    EXPECT_TRUE(ini.Exists());
    EXPECT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadInteger("KULMO", "FontSize", 0), 12);
    ini.WriteInteger("KULMO", "FontSize", 14);
    ini.WriteString("KULMO", "LastFile1", folder.Utf8Path(kShalom + L".txt"));
    ASSERT_NO_THROW(ini.Save());
    EXPECT_EQ(Get(folder / name), "; the user's note\r\n[KULMO]\r\nFontSize=14\r\nLastFile1=" +
                                      folder.Utf8Path(kShalom + L".txt") +
                                      "\r\n[Other]\r\nA=1\r\n");
    EXPECT_EQ(folder.Entries(), (std::vector<std::wstring>{name, name + L".lock"}));
  }
}

TEST(WindowsSettings, ANewFileInAHebrewFolder) {
  Folder folder;
  platform::IniFile ini(folder.Utf8Path(L"kulmo.INI"));
  EXPECT_FALSE(ini.Exists());
  EXPECT_FALSE(ini.Load());
  ini.WriteBool("KULMO", "WrapLines", true);
  ASSERT_NO_THROW(ini.Save());
  EXPECT_EQ(Get(folder / L"kulmo.INI"), "[KULMO]\r\nWrapLines=1\r\n");
  platform::IniFile again(folder.Utf8Path(L"kulmo.INI"));
  EXPECT_TRUE(again.Load());
  EXPECT_TRUE(again.ReadBool("KULMO", "WrapLines", false));
}

TEST(WindowsSettings, AReadOnlyFileIsLeftAsItIs) {
  Folder folder;
  const std::wstring file = folder / L"kulmo.INI";
  ASSERT_TRUE(Put(file, kSettings));
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  platform::IniFile ini(folder.Utf8Path(L"kulmo.INI"));
  ini.WriteInteger("KULMO", "FontSize", 14);
  EXPECT_THROW(ini.Save(), platform::IniWriteError);
  EXPECT_EQ(Get(file), kSettings);
}

}  // namespace

int main(int argc, char** argv) {
  int wideCount = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &wideCount);
  if (wide && wideCount > 1 && std::wstring(wide[1]) == L"--hold") return Hold(wideCount, wide);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
