#pragma once
// The one table of the engine's areas with classes and its modules, in class-registration order
// (the engine's list: the core module with the non-object types first); the named rows' ranks
// give the linked modules' registration and start-up order. The class registration, the module
// registration and the player loop read it; a module adds one row (ARCHITECTURE.md, "Adding a
// module").

#include "Runtime/Interfaces/ModuleDescriptor.h"

#include <span>

std::span<const ModuleDescriptor* const> GetModuleTable();
