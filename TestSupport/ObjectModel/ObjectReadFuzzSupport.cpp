/*
 * Turns raw fuzz bytes into reads of real objects: the input is copied into a buffer, an object is
 * created and reset, and the bytes go through either the stream reader or the checked reader. The
 * checked read is steered by a type tree, which BuildRunningTypeTree makes from a prototype under
 * the same "Base" root that the read opens.
 */
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

dynamic_array<uint8_t> CopyFuzzInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_uninitialized(size);
    // An empty input may come with a null pointer, which memcpy must not get even for zero bytes.
    if (size != 0)
        memcpy(bytes.data(), data, size);
    return bytes;
}

Object* NewResetObject(const TypeRecord* type)
{
    Object* object = Object::CreateByType(Object::GetTypeStatic(), type, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    return object;
}

TypeTree* BuildRunningTypeTree(Object& prototype)
{
    TypeTree* tree = TRELM_NEW(TypeTree, kMemTypeTree)();
    TypeTreeBuilder builder(0, *tree, &prototype, prototype.GetType()->size);
    builder.OpenField("Base", prototype.GetType()->className, &prototype, 0);
    prototype.TransferTypeTree(builder);
    builder.CloseField();
    return tree;
}

void CheckedReadFromBytes(Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Start(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(source, 0, bytes.size());
    reader.OpenField("Base", object.GetType()->className, nullptr, true);
    object.TransferSafeRead(reader);
    reader.CloseField();
    reader.End();
}

void ReadFromBytes(FuzzReader reader, Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    // The stream read has no use for tree; only the checked read follows it.
    if (reader == FuzzReader::kStream)
        DeserializeObjectFromBytes(object, bytes, 0);
    else
        CheckedReadFromBytes(object, tree, bytes);
}

void DestroyFuzzedObject(Object& object)
{
    Object::DestroyObject(&object);
}
