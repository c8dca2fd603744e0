/*
 * Serves a byte range of one file as if it were a file of its own, and turns movie locations into
 * local paths. Init must succeed before reads give data: it fixes the window's start and size, and
 * the read and seek calls add that start to turn window positions into file positions. The file's
 * own position is the only cursor kept.
 */
#include "Modules/Video/Public/Base/VideoDataProvider.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <algorithm>
#include <cctype>
#include <cstring>

VideoDataFileProvider::VideoDataFileProvider() : m_File(nullptr), m_Path(kMemVideo), m_Size(0), m_Offset(0)
{
}

VideoDataFileProvider::~VideoDataFileProvider()
{
    CloseFile();
}

void VideoDataFileProvider::CloseFile()
{
    if (m_File == nullptr)
        return;
    m_File->Close();
    TRELM_DELETE(m_File, kMemVideo);
    m_File = nullptr;
}

bool VideoDataFileProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    // A second Init starts from a closed file, and the zero size keeps a failed one from serving
    // anything.
    CloseFile();
    m_Size = 0;
    m_File = TRELM_NEW(File, kMemVideo)();
    if (!m_File->Open(path, kFileOpenRead, 0))
    {
        CloseFile();
        return false;
    }
    const uint64_t length = m_File->GetFileLength();
    // The offset is clamped first so that length - offset cannot wrap: 5000 in a 1000-byte file
    // becomes 1000 and leaves 0 bytes.
    offset = std::min(offset, length);
    // size - 1 wraps for 0: no size, or one past the end, serves everything from the offset on.
    m_Size = size - 1 < length - offset ? size : length - offset;
    m_Offset = offset;
    m_Path = path;
    Seek(0);
    return true;
}

uint64_t VideoDataFileProvider::Read(uint64_t count, void* buffer)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t position = GetPosition();
    // Tested before the subtraction below, which would wrap past the end. At position 46 of 50, a
    // request for 10 bytes becomes 4.
    if (position >= m_Size)
        return 0;
    return m_File->Read(buffer, std::min(count, m_Size - position));
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t position, uint64_t count, void* buffer)
{
    if (m_File == nullptr || position >= m_Size)
        return 0;
    return m_File->ReadAt(m_Offset + position, buffer, std::min(count, m_Size - position));
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    position = std::min(position, m_Size);
    // A read of nothing moves the file's position.
    m_File->ReadAt(m_Offset + position, nullptr, 0);
    return true;
}

uint64_t VideoDataFileProvider::GetPosition() const
{
    return m_File != nullptr ? m_File->GetPosition() - m_Offset : 0;
}

core::string URLToLocalPath(const char* location)
{
    static const char kFilePrefix[] = "file://";
    bool file = true;
    // After the first mismatch no further character is read, so a location shorter than the prefix
    // is not read past its end.
    for (size_t i = 0; i < 7; ++i)
        file = file && location[i] != '\0' && std::tolower(static_cast<unsigned char>(location[i])) == kFilePrefix[i];
    if (file)
        return PathToAbsolutePath(location + 7);
    // One or more letters, then "://": a URL of another scheme, kept as it is.
    size_t letters = 0;
    while (std::isalpha(static_cast<unsigned char>(location[letters])))
        ++letters;
    if (letters > 0 && std::strncmp(location + letters, "://", 3) == 0)
        return core::string(location);
    return PathToAbsolutePath(location);
}
