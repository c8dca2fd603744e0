#pragma once
// The small conversions every internal-call wrapper uses: results back to script code, value
// types by address, and the one raise at the end of a fallible call.
//
// A wrapper's shape, in order: the `this` check (ScriptingObjectOfType.h), argument holders
// (StringArgument.h, ArrayArguments.h, ValueWithReferences.h), the engine operation with the
// address of a local ScriptingExceptionPtr, the result conversion; the holders go out of scope,
// and only then RaiseIfSet. A raise never returns, so nothing may be left to release after it.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstring>
#include <type_traits>

class Object;

namespace Marshalling
{
    // Raises the exception into the calling script when set.
    void RaiseIfSet(ScriptingExceptionPtr exception);

    // A new managed string from the engine string's bytes and length.
    ScriptingStringPtr StringResult(const core::string& text);
    // From zero-terminated UTF-8; null stays null.
    ScriptingStringPtr StringResult(const char* text);
    // The object's script wrapper (made on first request); null stays null.
    ScriptingObjectPtr ObjectResult(::Object* object);
    // Booleans cross as one byte that script code may have filled with any value; wrappers
    // take it as ScriptingBool and normalise it here.
    typedef unsigned char ScriptingBool;
    inline bool BoolArgument(ScriptingBool value) { return value != 0; }

    // _Injected value types cross through the script's address: 2-vectors (8 bytes),
    // 3-vectors (12), quaternions and rectangles (16), 4x4 matrices (64), and small records such
    // as a scene handle (4). The engine type must have the managed value's layout.
    template<class T>
    inline void CopyInjectedResult(const T& value, void* managedResult)
    {
        static_assert(std::is_trivially_copyable_v<T>, "an _Injected value is copied byte for byte");
        std::memcpy(managedResult, &value, sizeof(T));
    }
    template<class T>
    inline T ReadInjectedArgument(const void* managedValue)
    {
        static_assert(std::is_trivially_copyable_v<T>, "an _Injected value is copied byte for byte");
        T value;
        std::memcpy(&value, managedValue, sizeof(T));
        return value;
    }
}
