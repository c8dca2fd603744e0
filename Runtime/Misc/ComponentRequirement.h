#pragma once
// ComponentRequirement: the component types a component type needs on its game object, the
// types it cannot share a game object with, and the types one game object may carry several of.
// The tables are built on first use from the engine's own lists and the requirement lists that
// modules register, by class name; a pair naming a class the build does not register, or no
// class, is ignored. A requirement or conflict applies to its first type and to every type
// derived from it. Main thread only.

#include <cstddef>

template<typename T> class dynamic_array;
struct TypeRecord;

struct ComponentRequirementPair
{
    const char* requiringClass;
    const char* requiredClass;
};

namespace ComponentRequirement
{
    // A module's pairs, kept by pointer (static storage). Before or after the first query: the
    // table is rebuilt at the next one.
    void RegisterModuleRequirements(const ComponentRequirementPair* pairs, size_t count);

    // The core module's pairs (static storage); the table reads them before the modules' lists.
    const ComponentRequirementPair* GetCoreRequirements(size_t& count);

    // Empties and fills the tables (the first query does it when needed).
    void Initialize();

    // Appends what type requires, in table order (a type may appear twice).
    void FindRequiredComponents(const TypeRecord* type, dynamic_array<const TypeRecord*>& required);
    // Appends the types that type conflicts with (both directions of each conflict are listed).
    void FindConflictingComponents(const TypeRecord* type, dynamic_array<const TypeRecord*>& conflicting);
    // Whether one game object may carry several components of exactly this type.
    bool AllowsMultipleInclusion(const TypeRecord* type);
}
