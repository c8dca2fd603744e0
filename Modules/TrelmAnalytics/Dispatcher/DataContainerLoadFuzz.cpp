// libFuzzer target: an archived container folder from hostile bytes. The input is cut into the
// folder's "e", "s", "g" and "p" files (three 16-bit lengths first, the rest "e") and loaded with
// a read buffer of 1 to 256 bytes, then saved again. Whatever the bytes, the load reads nothing
// past the files, the delivered count stays within the events, and a reload of the save sees
// the same events. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/TrelmAnalytics/Dispatcher/DataContainer.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    std::string s_Archive;
    const char* const kName = "160000000000012.0badf00d";

    void WriteFile(const std::string& path, const uint8_t* bytes, size_t length)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            __builtin_trap();
        if (length != 0)
            std::fwrite(bytes, 1, length, file);
        std::fclose(file);
    }

    size_t TakeLength(const uint8_t*& data, size_t& size)
    {
        if (size < 2)
            return 0;
        const size_t length = size_t(data[0]) | size_t(data[1]) << 8;
        data += 2;
        size -= 2;
        return length;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/DataContainerLoadFuzzXXXXXX";
    if (mkdtemp(folder) == nullptr)
        __builtin_trap();
    s_Archive = folder;
    mkdir((s_Archive + "/" + kName).c_str(), 0700);
    CreateFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t bufferSize = size_t(data[0]) + 1;
    ++data;
    --size;
    const std::string folder = s_Archive + "/" + kName + "/";
    const char* const files[] = {"s", "g", "p"};
    for (const char* file : files)
    {
        const size_t length = std::min(TakeLength(data, size), size);
        WriteFile(folder + file, data, length);
        data += length;
        size -= length;
    }
    WriteFile(folder + "e", data, size);
    unlink((folder + "d").c_str());
    unlink((folder + "c").c_str());

    std::vector<char> buffer(bufferSize);
    DataContainer container(s_Archive.c_str());
    container.Load(kName, buffer.data(), buffer.size());
    if (container.GetDispatchedPosition() > container.GetItemCount())
        __builtin_trap();
    for (size_t i = 0; i < container.GetItemCount(); ++i)
        if (std::memchr(container.GetItem(i).c_str(), '\n', container.GetItem(i).size()) != nullptr)
            __builtin_trap();
    // Saved and read back, every event comes back but an empty one without flags ("(0)"),
    // whose line is empty.
    size_t kept = 0;
    for (size_t i = 0; i < container.GetItemCount(); ++i)
        kept += container.GetItemFlags(i) != 0 || !container.GetItem(i).empty();
    container.SetSessionHeader(container.GetSessionHeader().c_str());
    if (container.Save())
    {
        DataContainer again(s_Archive.c_str());
        again.Load(kName, buffer.data(), buffer.size());
        if (again.GetItemCount() != kept)
            __builtin_trap();
    }
    return 0;
}
