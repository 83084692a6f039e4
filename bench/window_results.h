// What the window benchmark's measures gave, by name: every value, the first key of each kind
// in each run, and what went wrong. A problem is a fault of the measure or a result that is not
// what the work should give (the benchmark fails); a miss is what the editor refused or did not
// finish in the time allowed (there is no figure, and the target is missed).
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_common.h"

namespace window_results {

class Results {
 public:
  void Record(const std::string& name, double value) { values_[name].push_back(value); }
  void RecordFirst(const std::string& name, double value) { firsts_[name].push_back(value); }
  void Problem(const std::string& name, const std::string& what) { Note(problems_, name, what); }
  void Missed(const std::string& name, const std::string& what) { Note(missed_, name, what); }

  // -1 when there is no value.
  double Median(const std::string& name) const { return Of(values_, name, false); }
  double Max(const std::string& name) const { return Of(values_, name, true); }
  double FirstMedian(const std::string& name) const { return Of(firsts_, name, false); }
  std::size_t Count(const std::string& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? 0 : it->second.size();
  }

  bool Failed(const std::string& name) const { return problems_.count(name) > 0; }
  const std::map<std::string, std::string>& Problems() const { return problems_; }
  // "name: what" of every miss and problem of `name` and its parts (name/...).
  std::vector<std::string> Notes(const std::string& name) const {
    std::vector<std::string> notes;
    for (const auto* kind : {&missed_, &problems_})
      for (const auto& [key, what] : *kind)
        if (key == name || key.starts_with(name + "/")) notes.push_back(key + ": " + what);
    return notes;
  }

 private:
  using Values = std::map<std::string, std::vector<double>>;
  static double Of(const Values& values, const std::string& name, bool max) {
    const auto it = values.find(name);
    if (it == values.end() || it->second.empty()) return -1;
    return max ? *std::max_element(it->second.begin(), it->second.end())
               : bench_support::Median(it->second);
  }
  static void Note(std::map<std::string, std::string>& notes, const std::string& name,
                   const std::string& what) {
    std::fprintf(stderr, "  %s: %s\n", name.c_str(), what.c_str());
    notes.emplace(name, what);
  }

  Values values_, firsts_;
  std::map<std::string, std::string> problems_, missed_;
};

}  // namespace window_results
