#pragma once
// The one view of an array field and of a field of the core library's List<T>, for the array
// adapter: the managed array and its element count, and the store back into the field (for a
// list: into its items array, its size, and the list into the field).

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

struct ManagedArrayAccessor
{
    ScriptingFieldPtr arrayField = nullptr; // the array field, or the list's items field
    bool direct = false;
    ScriptingObjectPtr holder = nullptr;    // the target object for an array, the list for a list
    ScriptingClassPtr holderClass = nullptr;
    int32_t extraOffset = -1;
    ScriptingClassPtr elementClass = nullptr;
    bool isList = false;
    ScriptingFieldPtr listField = nullptr;
    TransferTarget listTarget {};           // lists: the target that holds the list field
};

// For a list field whose value is null a new list is made and constructed (an exception is
// logged); it is stored into the field only by SetArray. False when the accessor cannot be
// built (no target object, no list made).
bool BuildArrayAccessor(const TransferTarget& target, const SerializationCommand& command, ManagedArrayAccessor& accessor);
// The array and its count (a list's size); count -1 when the field holds no array.
ManagedArraySlot GetArray(const ManagedArrayAccessor& accessor);
void SetArray(const ManagedArrayAccessor& accessor, ScriptingArrayPtr array, int32_t count);

// The array adapter's steps shared by the kinds: build the view, run the element function with
// the slot, store the slot back when writeBack is set and the slot holds a count. emptyForNull:
// a field without an array first gets an empty one (the remapper's step).
void RunManagedArrayAdapter(const SerializationCommand& command, TransferTarget& target, bool writeBack, bool emptyForNull = false);

// Replaces the slot's array by a new one of count elements when the count differs (same
// elements reused otherwise), then copies count x elementSize bytes into it. Nothing when the
// element class's size is not elementSize or allocation fails.
void StoreManagedArray(ManagedArraySlot& slot, ScriptingClassPtr elementClass, const void* data, int32_t count, size_t elementSize);
// The same for a string array: a new array of stringClass when the count differs, then every
// element replaced by a new managed string of its text.
void StoreManagedStringArray(ManagedArraySlot& slot, ScriptingClassPtr stringClass, const core::string* texts, int32_t count);
