// Prints the ANSI and OEM code pages of the process and fails unless the ANSI one is the code
// page the run was set up for (KULMO_ACP): wine silently falls back to 1252 when the Unix locale
// it is given does not exist.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
  const UINT acp = GetACP();
  std::printf("ANSI code page %u, OEM code page %u\n", acp, GetOEMCP());
  const char* expected = std::getenv("KULMO_ACP");
  if (!expected || !*expected) {
    std::fprintf(stderr, "KULMO_ACP does not name the code page this run was set up for\n");
    return 2;
  }
  if (std::to_string(acp) != expected) {
    std::fprintf(stderr, "this run was set up for code page %s\n", expected);
    return 1;
  }
  return 0;
}
