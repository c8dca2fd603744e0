/*
 * Turns bytes from an open file into big-endian integers and NUL-terminated strings. The integer
 * readers go through ReadBytes, which checks the bounds and sets the sticky short flag; a later
 * successful Seek does not clear it.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveBigEndianReader.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstring>

bool ArchiveBigEndianReader::Seek(uint64_t position)
{
    // A position equal to the size is accepted: it is the end of the file, with nothing remaining.
    if (position > m_Size || !m_File.Seek(int64_t(position), kFileSeekBegin))
    {
        m_Short = true;
        return false;
    }
    return true;
}

uint64_t ArchiveBigEndianReader::Position()
{
    return uint64_t(m_File.GetPosition());
}

uint64_t ArchiveBigEndianReader::Remaining()
{
    const uint64_t position = Position();
    return position < m_Size ? m_Size - position : 0;
}

bool ArchiveBigEndianReader::ReadBytes(void* destination, uint64_t count)
{
    if (m_Short)
        return false;
    uint64_t read = 0;
    if (count > Remaining() || !m_File.Read(count, destination, &read) || read != count)
    {
        m_Short = true;
        return false;
    }
    return true;
}

uint16_t ArchiveBigEndianReader::ReadU16()
{
    // Zeroed so that a read on an already short reader yields 0 instead of stack contents.
    uint8_t bytes[2] = {};
    ReadBytes(bytes, sizeof(bytes));
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

uint32_t ArchiveBigEndianReader::ReadU32()
{
    uint8_t bytes[4] = {};
    ReadBytes(bytes, sizeof(bytes));
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

uint64_t ArchiveBigEndianReader::ReadU64()
{
    // Read in its own statement because the operands of | have no fixed evaluation order, and the
    // high half must come first.
    const uint64_t high = ReadU32();
    return high << 32 | ReadU32();
}

FileSystemString ArchiveBigEndianReader::ReadString()
{
    FileSystemString text;
    if (m_Short)
        return text;
    const uint64_t start = Position();
    char chunk[64];
    for (;;)
    {
        const uint64_t take = Remaining() < sizeof(chunk) ? Remaining() : sizeof(chunk);
        uint64_t read = 0;
        if (take == 0 || !m_File.Read(take, chunk, &read) || read == 0)
            return text;
        const void* nul = memchr(chunk, 0, size_t(read));
        if (nul != nullptr)
        {
            const size_t length = size_t(static_cast<const char*>(nul) - chunk);
            text.append(chunk, length);
            // The chunk usually read past the NUL. Text of 5 characters starting at 100 puts the
            // position back to 106.
            Seek(start + text.size() + 1);
            return text;
        }
        text.append(chunk, size_t(read));
    }
}
