// kulmo.exe as Windows shows it, checked on a program built the same way
// (kulmo_windows_program): a GUI program, which Windows starts without a console window, whose
// first icon is the program's, in the sizes Explorer and the task bar ask for.
#define UNICODE  // RT_ICON and RT_GROUP_ICON as the wide calls take them
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

#pragma pack(push, 2)
struct IconDirectory {
  WORD reserved, type, count;
};
struct IconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitsPerPixel;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// The first name the enumeration gives (a number shows as "#n"); the name lives only during
// the call.
BOOL CALLBACK First(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<std::wstring*>(found) =
      IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
  return FALSE;
}

}  // namespace

int main() {
  int failures = 0;
  const auto* base = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->OptionalHeader.Subsystem != IMAGE_SUBSYSTEM_WINDOWS_GUI) {
    std::fprintf(stderr, "subsystem %u, not the GUI's: a console window opens beside it\n",
                 unsigned(nt->OptionalHeader.Subsystem));
    ++failures;
  }

  std::wstring first;
  ::EnumResourceNamesW(nullptr, RT_GROUP_ICON, First, reinterpret_cast<LONG_PTR>(&first));
  const HRSRC group = ::FindResourceW(nullptr, L"IDI_ICON1", RT_GROUP_ICON);
  if (!group || ::lstrcmpiW(first.c_str(), L"IDI_ICON1") != 0) {
    std::fprintf(stderr, "the program's icon IDI_ICON1 is not the executable's first icon\n");
    return 1;
  }
  const auto* directory =
      static_cast<const IconDirectory*>(::LockResource(::LoadResource(nullptr, group)));
  const auto* entries = reinterpret_cast<const IconEntry*>(directory + 1);
  std::set<int> sizes;
  for (WORD i = 0; i < directory->count; ++i) {
    const IconEntry& e = entries[i];
    const int width = e.width ? e.width : 256;
    const HRSRC image = ::FindResourceW(nullptr, MAKEINTRESOURCEW(e.id), RT_ICON);
    if (!image || ::SizeofResource(nullptr, image) != e.bytes || e.width != e.height) {
      std::fprintf(stderr, "icon image %u (%d pixels) is missing or damaged\n", e.id, width);
      ++failures;
    }
    sizes.insert(width);
  }
  for (const int size : {16, 32, 48, 256}) {
    if (!sizes.count(size)) {
      std::fprintf(stderr, "no icon of %d pixels\n", size);
      ++failures;
    }
  }
  std::printf("subsystem %u, %u icon images\n", unsigned(nt->OptionalHeader.Subsystem),
              unsigned(directory->count));
  return failures ? 1 : 0;
}
