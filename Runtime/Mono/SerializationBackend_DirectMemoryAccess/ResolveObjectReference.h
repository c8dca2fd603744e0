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
