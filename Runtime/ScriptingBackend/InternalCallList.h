#pragma once
// The internal calls of the script API that the build keeps: 944 names ("Namespace.Class::
// Method", nested classes "Outer/Inner", no parameter list, so overloads share one entry), in
// registration order. Registered once at script-runtime start, before the runtime initialises.

#include <cstddef>

constexpr size_t kInternalCallCount = 944;
extern const char* const kInternalCallNames[kInternalCallCount];
