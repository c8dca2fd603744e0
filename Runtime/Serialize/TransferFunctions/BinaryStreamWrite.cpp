/*
 * Stores fields in order through the cached writer, in the layout BinaryStreamRead takes back: a
 * 4-byte length before text, alignment to 4 after text and raw blocks, and 12 bytes for a
 * reference. Names and meta flags are not stored. The cached writer has to be bound to a sink
 * before the first transfer.
 */
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/StreamingInfo.h"

#include <cstring>

BinaryStreamWrite::BinaryStreamWrite(uint32_t transferFlags, int32_t targetPlatform, uint32_t word)
    : m_Flags(transferFlags)
    , m_UserData(nullptr)
    , m_Reserved(0)
    , m_TargetPlatform(targetPlatform)
    , m_Word(word)
{
}

void BinaryStreamWrite::WriteCount(size_t count)
{
    // Stored as a signed 32-bit number, so count must not exceed 2^31 - 1; ReadCount refuses
    // negative values.
    const int32_t stored = int32_t(count);
    m_Cache.Write(&stored, 4);
}

void BinaryStreamWrite::TransferTypelessCount(const void* countAddress, const char* name, uint32_t metaFlags)
{
    (void)name;
    (void)metaFlags;
    m_Cache.Write(countAddress, 4);
}

void BinaryStreamWrite::TransferTypelessBytes(uint32_t count, const void* bytes, uint32_t metaFlags)
{
    (void)metaFlags;
    m_Cache.Write(bytes, count);
    m_Cache.Align4();
}

void BinaryStreamWrite::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    (void)name;
    m_Cache.Write(&info.offset, 4);
    m_Cache.Write(&info.size, 4);
    TransferStringData(info.path);
    m_Cache.Align4();
}

void BinaryStreamWrite::TransferStringData(core::string& value)
{
    WriteCount(value.size());
    m_Cache.Write(value.data(), value.size());
    m_Cache.Align4();
}

void BinaryStreamWrite::TransferStringData(ConstantString& value)
{
    // A null name is stored like an empty one, as length 0 without text.
    const char* text = value.c_str() != nullptr ? value.c_str() : "";
    const size_t length = strlen(text);
    WriteCount(length);
    m_Cache.Write(text, length);
    m_Cache.Align4();
}

void BinaryStreamWrite::WritePPtr(int32_t instanceID)
{
    // Without flag 0x1 the instance ID is followed by 8 zero bytes, for example -1234 and then 0.
    // With it, both fields come from the object's file and local identifiers.
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if ((m_Flags & 0x1) != 0)
    {
        LocalSerializedObjectIdentifier identifier;
        Object::InstanceIDToFileAndLocalID(instanceID, identifier);
        fileID = identifier.localSerializedFileIndex;
        pathID = identifier.localIdentifierInFile;
    }
    m_Cache.Write(&fileID, 4);
    m_Cache.Write(&pathID, 8);
}
