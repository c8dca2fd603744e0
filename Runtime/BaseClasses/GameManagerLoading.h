#pragma once
// Loading of the global managers and of their assets at player start-up. Each returns an empty
// text on success, else the reason start-up has to stop. Main thread.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class Object;

// The object stored in path under local identifier slot + 1, if it is an engine object.
Object* LoadManagerFromFile(const char* path, int slot);

// Loads, in this order, player settings, input, build settings, graphics settings, quality
// settings and the run-time-initialise-on-load manager into their slots; the first missing or
// mistyped one stops with its name and slot.
core::string LoadGlobalGameManagers(const char* path);

// Loads every global manager whose slot bit is set in slotMask and whose class exists, then the
// preload data (object 1 of assetsPath), the objects it lists, and the whole assets file.
core::string LoadGameManagerAssets(const char* managersPath, const char* assetsPath, uint32_t slotMask);
