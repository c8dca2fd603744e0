#pragma once
// Managed arrays into and out of internal calls.
//
// Arguments: an array of blittable elements is borrowed (the dynamic_array points at the
// managed elements and never frees them); an array of engine-object references becomes a new
// array of native pointers, null for a null or destroyed element. A null or empty managed array
// gives an empty engine array.
// Results: new managed arrays of strings, engine objects or blittable values. A count that the
// managed side cannot hold (over 2^31 - 1 elements) raises ArgumentException.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Object;

namespace Marshalling
{
    // Elements of the managed array, or null for a null or empty array. Raises
    // ArgumentException when the array's element size is not elementSize (a binding fault).
    void* GetBlittableElements(ScriptingArrayPtr array, size_t elementSize, size_t& count);

    template<class T>
    inline void BorrowBlittableArray(ScriptingArrayPtr array, dynamic_array<T>& borrowed)
    {
        size_t count = 0;
        T* elements = static_cast<T*>(GetBlittableElements(array, sizeof(T), count));
        if (elements == nullptr)
            borrowed.clear_dealloc();
        else
            borrowed.assign_external(elements, elements + count);
    }

    // Replaces natives' contents: one pointer per element, grown once to the length.
    void GetNativeObjectsFromArray(ScriptingArrayPtr array, dynamic_array< ::Object*>& natives);

    // One new managed string per element (its UTF-8 bytes and length). Without the runtime's
    // string class: null, with ArgumentException "Cannot unmarshal. No scripting class type for
    // element!" stored in *exception.
    ScriptingArrayPtr StringArrayResult(const dynamic_array<core::string>& strings, ScriptingExceptionPtr* exception);
    ScriptingArrayPtr StringArrayResult(const dynamic_array<core::string>& strings, ScriptingClassPtr stringClass,
                                        ScriptingExceptionPtr* exception);
    // A new array of elementClass with each object's script wrapper (null stays null).
    ScriptingArrayPtr ObjectArrayResult(ScriptingClassPtr elementClass, ::Object* const* objects, size_t count);
    // A new array of elementClass holding a copy of count elements of elementSize bytes.
    ScriptingArrayPtr BlittableArrayResult(ScriptingClassPtr elementClass, const void* elements, size_t elementSize, size_t count);
}
