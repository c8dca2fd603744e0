#pragma once
// "trelm default resources": the built-in resources the engine finds by class and name (the
// built-in resource table), each under the local identifier that table gives it: the error
// shader ("Internal-ErrorShader.shader", 17) and the clear shader ("Internal-Clear.shader", 68).
// Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr const char* kDefaultResourcesFileName = "trelm default resources";

// The file's bytes for a data folder; false (logged) when a resource cannot be built.
bool BuildDefaultResources(const char* dataFolder, dynamic_array<uint8_t>& bytes);
