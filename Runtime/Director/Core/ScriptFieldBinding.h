#pragma once
// ScriptFieldBinding: a dotted field path of a script behaviour object ("position.x") resolved
// once to a storage offset and a value type, then written every frame with a sampled value.
// Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

struct ScriptFieldBinding
{
    // The runtime's element types that can be written.
    enum TypeCode : int32_t
    {
        kBoolean = 2,
        kFloat = 12,
        kDouble = 13
    };

    int32_t typeCode = 0;
    int32_t offset = 0; // bytes from the start of the object (its header included)
    int32_t flag = 0;

    // True when the last field is a boolean, float or double; the offset is resolved for other
    // types too. Fields of the behaviour base classes ("PlayableBehaviour", "ScriptableObject"
    // and above) are not searched, and only value-type fields are walked into.
    static bool Resolve(const char* path, ScriptingObjectPtr object, ScriptFieldBinding& binding);
    // Booleans become true beyond +-0.001; other types are left untouched.
    static void Write(const ScriptFieldBinding& binding, void* objectData, float value);
};
