/*
 * Turns a command line into values, and those values into an ordered list of steps, without
 * touching a window or the file system itself. SplitWindowsCommandLine cuts a raw line into
 * arguments, ParseArguments folds arguments into a CommandLine, and PlanApplication maps that to
 * steps. They share no state: each works on its parameters alone, and whether a name exists is
 * asked through the caller's callback.
 */
#include "app/km_param.h"

#include <climits>

namespace km_param {

namespace {

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A whole decimal number: one or more digits, nothing else. Saturates at INT_MAX.
bool ReadWholeNumber(std::string_view s, int& value) {
  if (s.empty()) return false;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    // Once past INT_MAX, v stops growing, so a long run of digits cannot overflow long long. The
    // later characters are still checked: 99999999999 gives INT_MAX, 99999999999x is refused.
    if (v <= INT_MAX) v = v * 10 + (c - '0');
  }
  value = v > INT_MAX ? INT_MAX : static_cast<int>(v);
  return true;
}

void ReadSelection(std::string_view rest, CommandLine& cl) {
  const auto bar = rest.find('_');
  if (bar == std::string_view::npos) return;
  // Locals hold the numbers until both have passed, so 5_x cannot leave a new start beside an old
  // length.
  int start = 0;
  int length = 0;
  if (!ReadWholeNumber(rest.substr(0, bar), start)) return;
  if (!ReadWholeNumber(rest.substr(bar + 1), length)) return;
  cl.selStart = start;
  cl.selLength = length;
}

bool IsSeparator(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

CommandLine ParseArguments(const std::vector<std::string>& args,
                           const std::function<bool(const std::string&)>& isExistingFile,
                           bool keepTypedFileName) {
  CommandLine cl;
  cl.noArguments = args.empty();
  constexpr std::string_view kSel = "/SEL:";
  for (const std::string& arg : args) {
    const std::string up = AsciiUpper(arg);
    if (up.starts_with(kSel)) {
      ReadSelection(std::string_view(up).substr(kSel.size()), cl);
    } else if (up == "/H") {
      cl.hebrew = true;
    } else if (up == "/E") {
      cl.english = true;
    } else if (up == "/W") {
      cl.wrap = true;
    } else if (up == "/MIN") {
      cl.minimize = true;
    } else if (up == "/MAX") {
      cl.maximize = true;
    } else if (up == "/T-") {
      cl.hideToolbar = true;
    } else if (up == "/TB") {
      cl.raisedButtons = true;
    } else {
      const std::string& name = keepTypedFileName ? arg : up;
      if (!name.empty() && isExistingFile(name)) cl.fileName = name;
    }
  }
  return cl;
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  while (true) {
    while (i < n && IsSeparator(commandLine[i])) ++i;
    if (i == n) break;
    std::string arg;
    bool quoted = false;
    // A quote may open in mid-argument: a"b c"d gives ab cd. An unclosed one runs to the end of
    // the line.
    for (; i < n && (quoted || !IsSeparator(commandLine[i])); ++i) {
      if (commandLine[i] == '"') {
        quoted = !quoted;
      } else {
        arg += commandLine[i];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::vector<Step> PlanApplication(const CommandLine& cl) {
  if (cl.noArguments) return {Step::SetDirectionRightToLeft};
  std::vector<Step> steps;
  const bool hasFile = !cl.fileName.empty();
  if (!cl.hebrew && !cl.english && !hasFile) steps.push_back(Step::SetDirectionRightToLeft);
  if (hasFile) steps.push_back(Step::OpenDocument);
  // With both /H and /E the left-to-right step comes last and prevails.
  if (cl.hebrew) steps.push_back(Step::SetDirectionRightToLeft);
  if (cl.english) steps.push_back(Step::SetDirectionLeftToRight);
  if (cl.wrap) steps.push_back(Step::ToggleWrap);
  // The length alone decides: /SEL:40_0 goes to the top, not to offset 40.
  steps.push_back(cl.selLength != 0 ? Step::SetSelection : Step::GoToTop);
  if (cl.maximize) steps.push_back(Step::Maximize);
  if (cl.minimize) steps.push_back(Step::Minimize);
  return steps;
}

}  // namespace km_param
