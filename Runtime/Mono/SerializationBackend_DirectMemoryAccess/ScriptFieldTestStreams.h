#pragma once
// The script-field tests' round trips: a script instance described, written, and read back by
// the plain and the checked reader, each entry point of TransferScriptObject.h over memory.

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
} // namespace SerializationTest
