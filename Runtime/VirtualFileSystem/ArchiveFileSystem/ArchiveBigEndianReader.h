#pragma once
// Reads the big-endian fields of archive headers and tables from an open file (the archive, or
// a memory file over decoded tables). Any read past the end marks the reader short; later reads
// then fail too, so a parser checks once after a group of fields.

#include "Runtime/VirtualFileSystem/FileSystemString.h"

#include <cstdint>

class FileAccessor;

class ArchiveBigEndianReader
{
public:
    // size: the file's length (reads stop there).
    ArchiveBigEndianReader(FileAccessor& file, uint64_t size) : m_File(file), m_Size(size), m_Short(false) {}

    bool Seek(uint64_t position);
    uint64_t Position();
    uint64_t Size() const { return m_Size; }
    uint64_t Remaining();

    bool ReadBytes(void* destination, uint64_t count);
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    // Up to the NUL (read in 64-byte pieces), the position then just past it. Text that runs to
    // the end of the file without a NUL is taken as read.
    FileSystemString ReadString();

    bool IsShort() const { return m_Short; }

private:
    FileAccessor& m_File;
    uint64_t m_Size;
    bool m_Short;
};
