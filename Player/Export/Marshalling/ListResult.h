#pragma once
// List results: the engine writes into a script list (System.Collections.Generic.List`1:
// items array at 16, 32-bit count at 24, 32-bit version at 28), then the count is set and the
// version goes up by one, so an enumeration running over the list notices the change.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>

class Object;

namespace Marshalling
{
    constexpr int kListItemsOffset = 16;
    constexpr int kListCountOffset = 24;
    constexpr int kListVersionOffset = 28;

    // The list's backing array (may be null) and its length.
    ScriptingArrayPtr GetListItems(ScriptingObjectPtr list);
    int GetListCapacity(ScriptingObjectPtr list);
    // Sets the count and adds 1 to the version.
    void SetListCount(ScriptingObjectPtr list, int count);

    // Stores the objects' wrappers from element 0 and sets the count to the number stored.
    // With growClass, a backing array shorter than count is first replaced by a new array of
    // growClass of exactly count elements; without it, at most the present array's length is
    // stored. Answers the number stored. Elements past the count keep what they held.
    int StoreObjectsInList(ScriptingObjectPtr list, ::Object* const* objects, size_t count, ScriptingClassPtr growClass);

    // Copies count records of elementSize bytes into the list from element 0 and sets the count
    // to count. A backing array shorter than count is first replaced by a new array of
    // elementClass of exactly count elements. Answers an ArgumentException (not raised, the list
    // untouched) when the records cannot be stored: no element class to grow with, or elements
    // (of the backing array or the class) that are not elementSize bytes.
    ScriptingExceptionPtr StoreValuesInList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const void* values, size_t elementSize,
                                            size_t count);
}
