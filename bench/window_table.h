// The window benchmark's table: each figure beside its standard tools and the floor, its target
// and a verdict.
#pragma once

#include <set>
#include <string>

#include "bench/window_results.h"
#include "bench/window_work.h"

namespace window_table {

// The rows of the groups that ran, from `runs` runs.
void Print(const window_results::Results& results, const window_work::Documents& documents,
           const std::set<std::string>& groups, int runs);

}  // namespace window_table
