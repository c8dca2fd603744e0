/*
 * Takes a script instance through the type tree, the plain writer, and the plain and checked
 * readers, all over a byte buffer in memory. StoreScript describes the instance and then writes it
 * under the same flags, which gives the tree and bytes that CheckedReadScript needs as a pair;
 * ReadScript works from the bytes alone. Child and WordAt look up single nodes and words in the
 * results.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldStreamsTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Object.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace SerializationTest
{
void DescribeScript(Tarnix::Object* instance, Tarnix::Class* klass, TypeTree& tree, uint32_t flags)
{
    TypeTreeBuilder builder(flags, tree, nullptr, 0, instance, instance != nullptr ? uint32_t(klass->GetInstanceSize()) : 0);
    builder.OpenField("Base", klass->GetName(), nullptr, 0);
    TransferScriptObjectTypeTree(builder, instance, klass);
    builder.CloseField();
}

dynamic_array<uint8_t> WriteScript(Tarnix::Object* instance, uint32_t flags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWrite writer(flags, -2);
    writer.GetCachedWriter().InitWrite(sink);
    TransferScriptObjectStreamWrite(writer, instance, instance->GetClass());
    EXPECT_TRUE(writer.GetCachedWriter().FinishWriting());
    return bytes;
}

StoredScript StoreScript(Tarnix::Object* instance, uint32_t flags)
{
    StoredScript stored;
    // Describing can fill null nested fields of the instance, so it runs first and the bytes are
    // written from the object the tree saw.
    DescribeScript(instance, instance->GetClass(), stored.tree, flags);
    stored.bytes = WriteScript(instance, flags);
    return stored;
}

bool ReadScript(Tarnix::Object* instance, dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader source(bytes);
    BinaryStreamRead reader(flags, kMemDefault);
    reader.InitRead(source, 0, bytes.size());
    TransferScriptObjectStreamRead(reader, instance, instance->GetClass());
    // Taken before End() closes the read, so the result does not rest on the state End() leaves.
    const bool failed = reader.GetCachedReader().HasFailed();
    reader.GetCachedReader().End();
    return !failed;
}

bool CheckedReadScript(Tarnix::Object* instance, StoredScript& stored, uint32_t flags)
{
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), flags, kMemDefault).InitRead(source, 0, stored.bytes.size());
    // The name and class name are those DescribeScript gives the root, so the script's fields are
    // looked up beneath it.
    reader.OpenField("Base", instance->GetClass()->GetName(), nullptr, true);
    TransferScriptObjectSafeRead(reader, instance, instance->GetClass());
    reader.CloseField();
    const bool failed = reader.GetCachedReader().HasFailed();
    reader.End();
    return !failed;
}
TypeTreeIterator Child(const TypeTreeIterator& node, const char* name)
{
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}

int32_t WordAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    int32_t word = 0;
    // All four bytes must lie inside: in 10 bytes, offset 6 is read and offset 7 gives 0. The copy
    // lets the offset be unaligned.
    if (offset + 4 <= bytes.size())
        memcpy(&word, bytes.data() + offset, 4);
    return word;
}
} // namespace SerializationTest
