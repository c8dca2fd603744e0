#pragma once
// The script-field tests' round trips: a script instance described, written, and read back by
// the plain and the checked reader, each entry point of TransferScriptObject.h over memory; and
// the look-ups of stored trees and bytes the tests check them with.

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace Tarnix
{
class Class;
class Object;
}

namespace SerializationTest
{
struct StoredScript
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

void DescribeScript(Tarnix::Object* instance, Tarnix::Class* klass, TypeTree& tree, uint32_t flags = 0);
// The plain writer's bytes alone (no type tree, which fills null nested fields).
dynamic_array<uint8_t> WriteScript(Tarnix::Object* instance, uint32_t flags = 0);
StoredScript StoreScript(Tarnix::Object* instance, uint32_t flags = 0);
// False when the reader failed (damaged data).
bool ReadScript(Tarnix::Object* instance, dynamic_array<uint8_t>& bytes, uint32_t flags = 0);
bool CheckedReadScript(Tarnix::Object* instance, StoredScript& stored, uint32_t flags = 0);

// The child of node named name, or a null iterator.
TypeTreeIterator Child(const TypeTreeIterator& node, const char* name);
// The 32-bit word at offset, 0 past the end.
int32_t WordAt(const dynamic_array<uint8_t>& bytes, size_t offset);
} // namespace SerializationTest
