#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <algorithm>

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
    m_Reader->AddRef();
    if (!m_Reader->OpenArchiveFile(true))
        SharedObject::Release(m_Reader);
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader == nullptr)
        return true;
    m_Reader->CloseArchiveFile();
    SharedObject::Release(m_Reader);
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_Reader == nullptr || offset > m_Node->size)
        return false;
    uint64_t got = 0;
    const bool read = m_Reader->ReadAt(m_Node->offset + offset, std::min(size, m_Node->size - offset), buffer, &got);
    if (bytesRead != nullptr)
        *bytesRead = got;
    m_Position = read ? offset + got : offset;
    return read;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    uint64_t target;
    switch (origin)
    {
        case kFileSeekBegin: target = uint64_t(offset); break;
        case kFileSeekCurrent: target = m_Position + uint64_t(offset); break;
        case kFileSeekEnd: target = m_Node->size - uint64_t(offset); break;
        default: return false;
    }
    if (target >= m_Node->size)
        return false;
    m_Position = target;
    return true;
}

uint64_t ArchiveReadFile::GetSize()
{
    return m_Node->size;
}
