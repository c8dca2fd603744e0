// libFuzzer target: a whole serialized file from disk through the file block reader, in blocks
// of 256 bytes, so headers, tables and objects cross block edges and an object read inside
// another holds both buffers. A file that opens must hold what the memory target checks. Built
// with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFuzzChecks.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
std::string s_Path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {});
    CreateFileSystem();
    CreateAsyncReadManager();
    const char* folder = std::getenv("TMPDIR");
    s_Path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/SerializedFileBlockReadFuzz." + std::to_string(getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(s_Path.c_str(), "wb");
    if (out == nullptr || (size != 0 && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        __builtin_trap();
    for (const bool readAhead : { false, true })
    {
        SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        if (file->InitializeRead(s_Path.c_str(), nullptr, 256, readAhead, 0) == SerializedFile::kInitSucceeded)
            CheckOpenedSerializedFile(*file, size);
        file->Release();
    }
    std::remove(s_Path.c_str());
    return 0;
}
