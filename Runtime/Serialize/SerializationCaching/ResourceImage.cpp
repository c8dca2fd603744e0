/*
 * Loads a file into one aligned buffer in the constructor and frees it in the destructor, logging
 * failures as it goes.
 */
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#define TRELM_LOG_SOURCE "Runtime/Serialize/SerializationCaching/ResourceImage.cpp"

ResourceImage::ResourceImage(const char* path)
{
    const uint64_t length = GetFileLength(path);
    // The size is kept in 32 bits: a larger file would be cut without a word.
    TRELM_ERROR_FAIL_COND(length > UINT32_MAX, "Resource image '%s' is too large (%llu bytes)", path, (unsigned long long)length);
    // This is the length found before the read, not a count of bytes that arrived.
    m_Size = uint32_t(length);
    m_Data = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemResource, m_Size, 16));
    File file;
    // The chain stops at the first failure, so nothing is read into a null buffer.
    const bool read = m_Data != nullptr && file.Open(path, kFileOpenRead, 0) && file.ReadAt(0, m_Data, m_Size) == m_Size;
    if (!read)
        TRELM_ERROR("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
    TRELM_FREE(kMemResource, m_Data);
}
