#pragma once
// The engine modules that are linked into the build, in registration order: the core record
// first, then the modules that declare component requirements, then those that declare none.
// Each carries its component-requirement pairs (component class -> class it needs on the same
// game object, by class name; null names a class this build never registers, and such pairs
// are skipped where they are read). Constant data.

#include <cstddef>

struct ComponentRequirementPair
{
    const char* component; // null: a class this build never registers
    const char* required;
};

struct ModuleComponentRequirements
{
    const ComponentRequirementPair* pairs;
    size_t count;
};

struct StaticModule
{
    const char* name;
    ModuleComponentRequirements requirements;
};

constexpr size_t kStaticModuleCount = 24; // the core record and 23 modules
extern const StaticModule kStaticModules[kStaticModuleCount];
