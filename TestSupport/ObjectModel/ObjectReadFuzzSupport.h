#pragma once
// Shared by the libFuzzer targets of stored objects: one input read into fresh objects by both
// readers (the stream read and the type-tree-checked read).

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

class Object;
class TypeTree;
struct TypeRecord;

// The fuzzer's input in the buffer the readers take.
dynamic_array<uint8_t> CopyFuzzInput(const uint8_t* data, size_t size);

// The layout prototype's class writes now, rooted at "Base"; the caller owns it.
TypeTree* BuildRunningTypeTree(Object& prototype);

// Reads bytes into object through the checked reader against tree.
void CheckedReadFromBytes(Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes);

// Which reader reads the bytes: the stream read, or the checked read against the tree.
enum class FuzzReader
{
    kStream,
    kChecked,
};
void ReadFromBytes(FuzzReader reader, Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes);
void DestroyFuzzedObject(Object& object);

// A fresh object of type, reset to its defaults: what the readers read into.
Object* NewResetObject(const TypeRecord* type);
template<class T>
T* NewResetObjectOf()
{
    return static_cast<T*>(NewResetObject(T::GetTypeStatic()));
}

// BuildRunningTypeTree of a prototype from make, destroyed after.
template<class Make>
TypeTree* BuildRunningTypeTreeOf(Make make)
{
    auto* prototype = make();
    TypeTree* tree = BuildRunningTypeTree(*prototype);
    DestroyFuzzedObject(*prototype);
    return tree;
}

// One input read by both readers: each into a fresh object from make, handed to check, then
// destroyed.
template<class Make, class Check>
void ReadByBothReaders(dynamic_array<uint8_t>& bytes, const TypeTree& tree, Make make, Check check)
{
    for (FuzzReader reader : {FuzzReader::kStream, FuzzReader::kChecked})
    {
        auto* object = make();
        ReadFromBytes(reader, *object, tree, bytes);
        check(*object);
        DestroyFuzzedObject(*object);
    }
}
