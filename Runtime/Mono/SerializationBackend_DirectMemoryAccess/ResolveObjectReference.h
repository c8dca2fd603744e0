#pragma once
// The script value of an engine-object reference read from stored data.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

// The wrapper of the object with instanceID, or null: for ID 0, an object that cannot be found
// or loaded, and an object whose wrapper is not of fieldClass (or a class derived from it), so a
// field never holds an object of another class than it declares. Transfer flag 0x800000: the
// registry is asked under its lock and a missing object is read by the persistent manager;
// otherwise the ordinary dereference, which loads the object when needed.
ScriptingObjectPtr ResolveObjectReference(int32_t instanceID, uint32_t transferFlags, ScriptingClassPtr fieldClass);

class TypeTreeBuilder;
struct ManagedArraySlot;
template<class T> class dynamic_array;

// The stored type name of a reference to objects of className: "PPtr<className>".
struct PPtrTypeName
{
    explicit PPtrTypeName(const char* className);
    char text[256];
};

// The nodes of a stored reference: name:typeName holding "m_FileID" ("int") and "m_PathID"
// ("SInt64"), both with the reference identifiers' meta flags.
void DescribeReferenceNode(TypeTreeBuilder& builder, const char* name, const char* typeName, uint32_t metaFlags);

// Makes the slot hold an array of count elementClass references: a new one when the count
// differs. False (slot unchanged) for a negative count, no class, or no memory.
bool PrepareReferenceArray(ManagedArraySlot& slot, ScriptingClassPtr elementClass, int32_t count);
// Resolves count IDs into the slot's array of elementClass references: a new array when the
// count differs, every element replaced (null where ResolveObjectReference answers null).
void StoreResolvedReferences(ManagedArraySlot& slot, ScriptingClassPtr elementClass, const int32_t* instanceIDs, int32_t count,
                             uint32_t transferFlags);
// The instance IDs of the engine objects behind the slot's elements (0 for null and unbound).
void GetReferencedInstanceIDs(const ManagedArraySlot& slot, dynamic_array<int32_t>& instanceIDs);
