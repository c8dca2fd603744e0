/*
 * Turns an object into a type tree plus its serialized bytes, and reads such a pair into an object
 * through the checked reader, which is driven by the stored tree.
 */
#include "Runtime/TestSupport/ObjectModel/TransferTestSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"

Stored StoreObject(Object& object)
{
    Stored stored;
    TypeTreeBuilder builder(0, stored.tree, &object, object.GetType()->size);
    // The root is opened by hand, around the object's own fields; CheckedReadInto opens the same
    // "Base" before it reads them.
    builder.OpenField("Base", object.GetType()->className, &object, 0);
    object.TransferTypeTree(builder);
    builder.CloseField();
    SerializeObjectToBytes(object, stored.bytes, 0);
    return stored;
}

uint64_t CheckedReadInto(Object& object, Stored& stored)
{
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), 0, object.GetMemoryLabel()).InitRead(source, 0, stored.bytes.size());
    reader.OpenField("Base", object.GetType()->className, nullptr, true);
    object.TransferSafeRead(reader);
    reader.CloseField();
    return reader.End();
}
