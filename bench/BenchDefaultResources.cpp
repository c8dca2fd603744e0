/*
 * Builds the default resources into a file in a new temporary folder, points the engine's library
 * path at it, then registers the built-in resources. A failing step returns its message before the
 * path is remapped.
 */
#include "bench/BenchDefaultResources.h"

#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
// mkdtemp replaces the X's in place, so this must stay a writable array.
char s_ResourceFolder[] = "/tmp/trelm-bench-resources-XXXXXX";
std::string s_ResourceFile;

void RemoveDefaultResources()
{
    // The file goes first, as rmdir removes only an empty folder.
    unlink(s_ResourceFile.c_str());
    rmdir(s_ResourceFolder);
}
} // namespace

const char* OpenBenchDefaultResources(PathNamePersistentManager& files)
{
    if (mkdtemp(s_ResourceFolder) == nullptr)
        return "default resources: no temporary folder";
    s_ResourceFile = std::string(s_ResourceFolder) + "/" + kDefaultResourcesFileName;
    std::atexit(&RemoveDefaultResources);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!BuildDefaultResources(s_ResourceFolder, bytes))
        return "default resources: the data builder failed";
    std::ofstream file(s_ResourceFile, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())))
        return "default resources: the file does not write";
    // Closing flushes the bytes before the file is put to use.
    file.close();
    files.SetPathRemap("library/trelm default resources", s_ResourceFile.c_str());
    GetBuiltinResourceManager().RegisterBuiltinResources();
    return nullptr;
}
