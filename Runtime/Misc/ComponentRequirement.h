#pragma once
// ComponentRequirement: the component types a component type needs on its game object. The
// table is built on first use from the engine's own list and the lists that modules register,
// by class name; a pair naming a class the build does not register is ignored. A pair applies
// to its requiring type and to every type derived from it. Main thread only.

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

    // Appends what type requires, in table order (a type may appear twice).
    void FindRequiredComponents(const TypeRecord* type, dynamic_array<const TypeRecord*>& required);
}
