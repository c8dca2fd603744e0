#pragma once
// Test helpers: a value's type tree and stream bytes, and the type-tree-checked read of them.

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cstdint>

class Object;
struct EveryScalar;
struct StoredFlags;

// Values near each type's limits, none of them the default.
void SetSampleScalars(EveryScalar& scalars);
// One expectation per field.
void ExpectSameScalars(const EveryScalar& read, const EveryScalar& written);
// A StoredFlags read from bytes whose flag and first array flag held stored and whose second
// held stored ^ 1: each bool holds 0 or 1 in memory, whatever byte was stored.
void ExpectFlagsHeldAsBools(const StoredFlags& back, uint8_t stored);

// What a file holds for one object: its type tree and its bytes.
struct Stored
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

// The type tree and stream bytes of value's walk: an object's, or a stand-in structure's for
// layouts the classes no longer write.
template<class T>
Stored Store(T& value, const char* typeName)
{
    Stored stored;
    TypeTreeBuilder builder(0, stored.tree, &value, sizeof(T));
    builder.OpenField("Base", typeName, &value, 0);
    value.Transfer(builder);
    builder.CloseField();
    MemoryCacheWriter sink(stored.bytes);
    BinaryStreamWrite writer(0, -2);
    writer.GetCachedWriter().InitWrite(sink);
    value.Transfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().FinishWriting());
    return stored;
}

template<class T>
Stored Store(T& value)
{
    return Store(value, T::GetTypeString());
}

// What a file holds for the object as its class writes it now: its tree (rooted at "Base" of the
// class's name) and its stream bytes.
Stored StoreObject(Object& object);

// Reads stored into object through the type-tree-checked reader (with the transfer flags, say
// kSwapEndianess for bytes of the other byte order); answers its final position.
uint64_t CheckedReadInto(Object& object, Stored& stored, uint32_t transferFlags = 0);

// Reads stored into a value (not an object) through the type-tree-checked reader, rooted at its
// type string, with the reader's user data (say the allocator a blob is read into); the read must
// not run past the bytes.
template<class T>
void CheckedReadValue(Stored& stored, T& value, void* userData = nullptr)
{
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), 0, kMemDefault).InitRead(source, 0, stored.bytes.size());
    reader.SetUserData(userData);
    reader.OpenField("Base", T::GetTypeString(), nullptr, true);
    value.Transfer(reader);
    reader.CloseField();
    EXPECT_FALSE(reader.GetCachedReader().HasFailed());
    reader.End();
}

// Reads stored's bytes into a value through the stream reader.
template<class T>
void StreamReadValue(Stored& stored, T& value)
{
    MemoryCacheReader source(stored.bytes);
    BinaryStreamRead reader(0, kMemDefault);
    reader.InitRead(source, 0, stored.bytes.size());
    value.Transfer(reader);
    EXPECT_FALSE(reader.GetCachedReader().HasFailed());
    reader.GetCachedReader().End();
}
