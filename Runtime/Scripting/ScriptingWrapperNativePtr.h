#pragma once
// The native pointer in an engine object's script wrapper: its first field, just behind the
// 16-byte object header; zero once the native object is destroyed. A plain pointer (no managed
// reference), so it is written without the reference store.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class Object;

namespace Scripting
{
    constexpr int kWrapperNativePtrOffset = 16;

    // Null for a null wrapper.
    inline ::Object* GetNativePtrFromScriptWrapper(ScriptingObjectPtr wrapper)
    {
        return wrapper != nullptr ? *reinterpret_cast< ::Object**>(reinterpret_cast<char*>(wrapper) + kWrapperNativePtrOffset) : nullptr;
    }

    // Does nothing for a null wrapper.
    inline void SetNativePtrInScriptWrapper(ScriptingObjectPtr wrapper, ::Object* native)
    {
        if (wrapper != nullptr)
            *reinterpret_cast< ::Object**>(reinterpret_cast<char*>(wrapper) + kWrapperNativePtrOffset) = native;
    }
}
