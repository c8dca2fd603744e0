/*
 * Turns a list of live objects and shader records into data files on disk. Adding only reserves a
 * place: the remapper hands out a file and local identifier, and an entry remembers them. Write
 * then goes through the files one at a time, stores the entries of each with a fresh
 * SerializedFileWriter and saves the bytes. Because all places are known by then, objects can
 * refer to others added later or to other files. Objects are looked up by instance ID at that
 * point, so they have to stay alive until Write.
 */
#include "Tools/DataBuilder/DataFolderWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"

#include <cstdio>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/DataFolderWriter"

namespace
{
    bool WriteBytes(const core::string& path, const dynamic_array<uint8_t>& bytes)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        // A short write is remembered, not returned at once, so that the file is closed either
        // way. The result of fclose counts too, since buffered bytes may fail to reach the disk
        // only then.
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }

    // A script holder's type names its script asset, so that the player binds the holder to
    // its script as it produces it, before reading it: -1 for other objects, or a script
    // written to no file.
    int16_t ScriptTypeIndex(Object& object, const WriteRemapper& remapper, int32_t file, SerializedFileWriter& writer)
    {
        IManagedObjectHost* host = IManagedObjectHost::FromObject(&object);
        if (host == nullptr)
            return -1;
        // Goes through the same remapper as ordinary references, so a script in another file
        // becomes an external of this writer.
        const LocalSerializedObjectIdentifier script = remapper.ToFileLocal(host->GetManagedReference().GetScriptInstanceID(), file, writer);
        if (script.localIdentifierInFile == 0)
            return -1;
        return writer.AddScriptType(script.localSerializedFileIndex, script.localIdentifierInFile);
    }
}

DataFolderWriter::DataFolderWriter(const char* dataFolder)
    : m_DataFolder(dataFolder, kMemSerialization)
    , m_Entries(kMemSerialization)
{
}

int64_t DataFolderWriter::Add(Object& object, const char* fileName)
{
    const int32_t fileIndex = m_Remapper.AddFile(fileName);
    // An object added to its file again keeps its one entry: written twice, the second copy took
    // the next identifier and every object after it in the file moved up by one.
    LocalSerializedObjectIdentifier placed;
    // Only a place in the same file returns early. With another file the call goes on to Assign,
    // which refuses and gives 0, and no entry is made.
    if (m_Remapper.Find(object.GetInstanceID(), placed) && placed.localSerializedFileIndex == fileIndex)
        return placed.localIdentifierInFile;
    const int64_t localIdentifier = m_Remapper.Assign(object.GetInstanceID(), fileIndex);
    if (localIdentifier != 0)
        m_Entries.push_back(Entry{ object.GetInstanceID(), fileIndex, localIdentifier, nullptr });
    return localIdentifier;
}

int64_t DataFolderWriter::AddShaderRecord(Object& standIn, ShaderAssetRecord& record, const char* fileName)
{
    const int32_t fileIndex = m_Remapper.AddFile(fileName);
    const int64_t localIdentifier = m_Remapper.Assign(standIn.GetInstanceID(), fileIndex);
    if (localIdentifier != 0)
        m_Entries.push_back(Entry{ standIn.GetInstanceID(), fileIndex, localIdentifier, &record });
    return localIdentifier;
}

bool DataFolderWriter::PlaceOutside(Object& object, const char* path, int64_t localIdentifier)
{
    // No entry is added, so Write has nothing to store for this object; the place only serves
    // references to it.
    return m_Remapper.PlaceOutside(object.GetInstanceID(), path, localIdentifier);
}

bool DataFolderWriter::Write() const
{
    if (!CreateDirectoryRecursive(m_DataFolder.c_str()))
        return false;
    for (int32_t file = 0; file < int32_t(m_Remapper.GetFileCount()); ++file)
    {
        if (m_Remapper.IsOutside(file))
            continue;
        SerializedFileWriter writer(m_DataFolder.c_str());
        {
            // Names the file being written, so that references within it stay local and others
            // become externals. It ends before the bytes are produced, when all objects have been
            // stored.
            WriteReferenceScope scope(m_Remapper, file, writer);
            for (const Entry& entry : m_Entries)
            {
                if (entry.fileIndex != file)
                    continue;
                // Identifiers as the remapper gave them, also past an object gone since.
                writer.SetNextLocalIdentifier(entry.localIdentifier);
                if (entry.shaderRecord != nullptr)
                {
                    TRELM_ERROR_FAIL_COND_V(AddShaderAsset(writer, *entry.shaderRecord) != entry.localIdentifier, false, "Could not write a shader record into '%s'",
                        m_Remapper.GetFilePath(file));
                    continue;
                }
                // An object destroyed since Add is left out without an error. If 2 of 1, 2 and 3
                // is gone, the file holds 1 and 3, and references to 3 stay right.
                if (Object* object = Object::IDToPointer(entry.instanceID))
                    writer.AddObject(*object, ScriptTypeIndex(*object, m_Remapper, file, writer));
            }
        }
        dynamic_array<uint8_t> bytes(kMemSerialization);
        const core::string path = AppendPathName(m_DataFolder, m_Remapper.GetFilePath(file));
        // The first failure ends the whole run, so later files are not attempted.
        TRELM_ERROR_FAIL_COND_V(!writer.Write(bytes) || !WriteBytes(path, bytes), false, "Could not write the data file '%s'", path.c_str());
    }
    return true;
}

core::string DataFolderWriter::DiskPath(const char* fileName) const
{
    return AppendPathName(m_DataFolder, fileName);
}
