#pragma once
// Shared by the fuzz targets of the runtime-data records: the record's type tree, and one input
// read by both readers (the stream read, and the checked read under the tree's "Base" field).

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The tree a default Record writes, rooted at "Base"; the caller owns it.
template<class Record>
TypeTree* BuildRecordTypeTree()
{
    TypeTree* tree = new TypeTree(kMemDefault);
    Record prototype;
    TypeTreeBuilder builder(0, *tree, &prototype, sizeof(prototype));
    builder.OpenField("Base", Record::GetTypeString(), &prototype, 0);
    prototype.Transfer(builder);
    builder.CloseField();
    return tree;
}

// The fuzzer's input in the buffer the readers take.
inline dynamic_array<uint8_t> CopyRecordFuzzInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    std::copy(data, data + size, bytes.begin());
    return bytes;
}

// read(reader) once with each reader over bytes; tree is BuildRecordTypeTree<Record>'s.
template<class Record, class Read>
void ReadRecordByBothReaders(dynamic_array<uint8_t>& bytes, const TypeTree& tree, Read read)
{
    {
        MemoryCacheReader source(bytes);
        BinaryStreamRead reader(0, kMemTempAlloc);
        reader.InitRead(source, 0, bytes.size());
        read(reader);
    }
    {
        MemoryCacheReader source(bytes);
        SafeBinaryRead reader;
        reader.Start(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc).InitRead(source, 0, bytes.size());
        reader.OpenField("Base", Record::GetTypeString(), nullptr, true);
        read(reader);
        reader.CloseField();
        reader.End();
    }
}
