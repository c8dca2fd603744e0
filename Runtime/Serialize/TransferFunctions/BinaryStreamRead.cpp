/*
 * Reads counts, strings, raw blocks, stream locations and object references from the cached reader
 * in stored order, without looking at names. String lengths and container counts go through
 * ReadCount, which compares them with the bytes left before storage is sized; a bad one becomes 0
 * and Fail marks the reader. Text is taken straight from the current block when it lies there
 * whole, and otherwise copied by ReadStringBytes. InitRead has to bind a source before the first
 * transfer.
 */
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/StreamingInfo.h"

void BinaryStreamRead::InitRead(CacheReaderBase& source, uint64_t start, uint64_t size)
{
    m_Cache.InitRead(source, start, size);
}

uint32_t BinaryStreamRead::ReadCount(uint64_t leastElementSize)
{
    int32_t count = 0;
    m_Cache.Read(&count, 4);
    const uint64_t position = m_Cache.GetPosition();
    const uint64_t rangeEnd = m_Cache.GetRangeEnd();
    // A position at or past the end counts as 0 bytes left, since the unsigned difference would
    // wrap to a huge number.
    const uint64_t remaining = position < rangeEnd ? rangeEnd - position : 0;
    // With 15 bytes left and 4-byte elements, 15 / 4 = 3 admits a count of 3 and refuses 4.
    // leastElementSize must not be 0.
    if (count < 0 || uint64_t(count) > remaining / leastElementSize)
    {
        Fail();
        return 0;
    }
    return uint32_t(count);
}

void BinaryStreamRead::Fail()
{
    // An end of UINT64_MAX is used as it is, because adding 1 would wrap to position 0.
    const uint64_t rangeEnd = m_Cache.GetRangeEnd();
    if (!m_Cache.HasFailed())
        m_Cache.SetPosition(rangeEnd == UINT64_MAX ? rangeEnd : rangeEnd + 1);
}

void BinaryStreamRead::TransferTypelessCount(void* countAddress, const char* name, uint32_t metaFlags)
{
    (void)name;
    (void)metaFlags;
    m_Cache.Read(countAddress, 4);
}

void BinaryStreamRead::TransferTypelessBytes(uint32_t count, void* bytes, uint32_t metaFlags)
{
    (void)metaFlags;
    if (count == 0)
        return;
    if (bytes != nullptr)
        m_Cache.Read(bytes, count);
    else
        m_Cache.Skip(count);
    m_Cache.Align4();
}

void BinaryStreamRead::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    (void)name;
    m_Cache.Read(&info.offset, 4);
    m_Cache.Read(&info.size, 4);
    TransferStringData(info.path);
    m_Cache.Align4();
}

void BinaryStreamRead::TransferStringData(core::string& value)
{
    // Mostly inside the current block: copied from there in one assignment, not grown first.
    const uint32_t length = ReadCount(1);
    if (const uint8_t* bytes = m_Cache.ReadInPlace(length))
    {
        value.assign(reinterpret_cast<const char*>(bytes), length);
        // Storage the memory manager refused (reported there) leaves the string as it was and
        // the position before the text, as the general read does.
        if (value.size() != length)
        {
            m_Cache.SetPosition(m_Cache.GetPosition() - length);
            Fail();
            return;
        }
        m_Cache.Align4();
        return;
    }
    ReadStringBytes(value, length);
}

void BinaryStreamRead::ReadStringBytes(core::string& value, uint32_t length)
{
    value.resize(length);
    // Storage the memory manager refused (reported there) leaves the string as it was.
    if (value.size() != length)
    {
        Fail();
        return;
    }
    if (length != 0)
        m_Cache.Read(value.data(), length);
    m_Cache.Align4();
}

void BinaryStreamRead::TransferStringData(ConstantString& value)
{
    TransferStringBytes([&](const char* text, size_t length) { value.Assign(text, length, m_Label); });
}

int32_t BinaryStreamRead::ReadPPtr()
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    m_Cache.Read(&fileID, 4);
    m_Cache.Read(&pathID, 8);
    // Without flag 0x1 the first field is the instance ID itself, as WritePPtr stores it, and the
    // path ID is read only to move past its 8 bytes.
    if ((m_Flags & 0x1) == 0)
        return fileID;
    LocalSerializedObjectIdentifier identifier;
    identifier.localSerializedFileIndex = fileID;
    identifier.localIdentifierInFile = pathID;
    int32_t instanceID = 0;
    Object::FileAndPathIDToInstanceID(identifier, instanceID);
    return instanceID;
}
