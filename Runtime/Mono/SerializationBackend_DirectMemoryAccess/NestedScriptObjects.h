#pragma once
// The parts every transfer kind shares for fields of nested serializable classes and structs,
// for their array elements and for the serialization callbacks: where a nested value lies, the
// commands that belong to it, and the call of a callback. Internal to the per-kind files.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

// What to do with a null class-typed field or element.
enum class NullNestedObject
{
    kCreateAndStore, // readers, the type-tree builder with an object, the remapper
    kTemporary,      // the writer: a default object is written and the field stays null
};

// The target of the nested value of command's field inside parent. Without a parent object:
// a new uninitialised box for a struct, no object for a class.
TransferTarget MakeNestedFieldTarget(const SerializationCommand& command, const TransferTarget& parent, NullNestedObject nullObject);
// The target of element index of the slot's array (value elements lie inline after the 32-byte
// array header; class elements are objects of their own). Without an array: no object.
TransferTarget MakeNestedElementTarget(const SerializationCommand& command, const TransferTarget& parent, int32_t index,
                                       NullNestedObject nullObject);

// Takes the command's nestedCommandCount commands off parent's cursor (the parent's loop goes
// on after them) and answers a cursor over them.
SerializationCommandCursor TakeNestedCommands(const SerializationCommand& command, TransferTarget& parent);
// Runs the nested commands (again from their first, as for every array element) on target.
void RunNestedCommands(const SerializationCommandCursor& nested, const TransferTarget& parent, const TransferTarget& target);

// Makes the slot hold an array of count elements of the command's element class: a new one when
// the count differs (the old elements are dropped); false when it cannot be made.
bool ResizeNestedArray(const SerializationCommand& command, ManagedArraySlot& slot, int32_t count);

// Calls the command's callback method on the target's object, or on the struct data it holds
// inline (through a box, copied back after the call); an exception is logged by the invocation
// and the transfer goes on.
void InvokeSerializationCallback(const SerializationCommand& command, const TransferTarget& target);
