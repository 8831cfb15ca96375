#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// The names of this process's threads as the kernel reports them (at most
// 15 bytes each), in no particular order.
std::vector<std::string> threadNamesOfProcess();

}  // namespace TestSupport
