#pragma once
// The names of this process's threads as the host keeps them (cut to 15 bytes), for tests that
// check which threads exist.

#include <string>
#include <vector>

// One name a thread, in the host's order; empty when the task list cannot be read.
std::vector<std::string> ProcessThreadNames();
