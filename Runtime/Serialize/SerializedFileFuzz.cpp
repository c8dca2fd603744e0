// libFuzzer target: a whole serialized file from memory (header, metadata, type trees, tables).
// A file that opens must hold tables whose indices all resolve, and its objects must read. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFuzzChecks.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_uninitialized(size);
    if (size != 0)
        memcpy(bytes.data(), data, size);
    SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(bytes), nullptr, 0) == SerializedFile::kInitSucceeded)
        CheckOpenedSerializedFile(*file, size);
    file->Release();
    return 0;
}
