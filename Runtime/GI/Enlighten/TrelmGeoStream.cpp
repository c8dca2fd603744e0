/*
 * Moves bytes between the caller and the file through one page that serves both directions. For
 * reads the page starts at a multiple of 4,096; for writes it starts wherever the first gathered
 * write began. The pending flag tells the two uses apart, so a refill must write pending bytes out
 * first. The good flag is cleared on failure and not set again here.
 */
#include "Runtime/GI/Enlighten/TrelmGeoStream.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>
#include <cstring>

namespace
{
    // size × count, or false when it overflows.
    bool ByteCount(size_t size, size_t count, uint64_t& bytes)
    {
        bytes = uint64_t(size) * uint64_t(count);
        // A wrapped product no longer divides back to count. Size 0 is let through first, which
        // also avoids dividing by zero.
        return size == 0 || bytes / size == count;
    }
}

TrelmGeoStream::~TrelmGeoStream()
{
    WritePending();
}

uint64_t TrelmGeoStream::GetLength()
{
    // Pending bytes may lie past the file's end: an empty file with 200 gathered bytes reports
    // 200.
    const uint64_t size = m_File.GetSize();
    return m_Pending ? std::max(size, m_BufferStart + m_BufferLength) : size;
}

size_t TrelmGeoStream::Read(void* destination, size_t size, size_t count)
{
    uint64_t n;
    if (!ByteCount(size, count, n))
    {
        m_Good = false;
        return 0;
    }
    if (n == 0)
        return 0;
    const bool inBuffer = m_Position >= m_BufferStart && m_Position + n <= m_BufferStart + m_BufferLength;
    if (!inBuffer)
    {
        // Clearing the low 12 bits gives the page start: position 9000 gives 8192. Four bytes at
        // 4094 end at 4098, past page 0, so no refill happens.
        const uint64_t page = m_Position & ~(kPageSize - 1);
        if (page + kPageSize >= m_Position + n)
        {
            if (m_Pending && !WritePending())
            {
                m_Good = false;
                return 0;
            }
            uint64_t read = 0;
            if (!m_File.ReadAt(page, kPageSize, m_Page, &read))
            {
                // The failed read may have overwritten part of the page, so nothing in it may be
                // served.
                m_BufferLength = 0;
                m_Good = false;
                return 0;
            }
            m_BufferStart = page;
            m_BufferLength = read;
        }
    }
    // Tested again because a refill near the end of the file can be shorter than the request.
    if (m_Position >= m_BufferStart && m_Position + n <= m_BufferStart + m_BufferLength)
    {
        memcpy(destination, m_Page + (m_Position - m_BufferStart), size_t(n));
        m_Position += n;
        return count;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < n)
    {
        uint64_t read = 0;
        const uint64_t chunk = std::min(n - done, kMaxChunk);
        if (!m_File.ReadAt(m_Position, chunk, out + done, &read) || read == 0)
        {
            m_Good = false;
            return 0;
        }
        done += read;
        m_Position += read;
    }
    m_AtEnd = true;
    return count;
}

size_t TrelmGeoStream::Write(const void* source, size_t size, size_t count)
{
    uint64_t n;
    if (!ByteCount(size, count, n) || n == 0)
        return 0;
    // The last test stops a write from leaving a gap of unset bytes inside the page, which would
    // later reach the file.
    const bool outsideWindow = m_Position < m_BufferStart || m_Position + n > m_BufferStart + kPageSize || m_Position > m_BufferStart + m_BufferLength;
    if (outsideWindow || !m_Pending)
    {
        if (!WritePending())
        {
            m_Good = false;
            return 0;
        }
        m_BufferStart = m_Position;
        m_BufferLength = 0;
    }
    if (m_Position + n <= m_BufferStart + kPageSize)
    {
        memcpy(m_Page + (m_Position - m_BufferStart), source, size_t(n));
        m_BufferLength = std::max(m_BufferLength, m_Position + n - m_BufferStart);
        m_Pending = true;
        m_Position += n;
        return count;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < n)
    {
        uint64_t written = 0;
        const uint64_t chunk = std::min(n - done, kMaxChunk);
        if (!m_File.WriteAt(m_Position, chunk, in + done, &written) || written == 0)
        {
            m_Good = false;
            return 0;
        }
        done += written;
        m_Position += written;
    }
    return count;
}

bool TrelmGeoStream::WritePending()
{
    if (!m_Pending || m_BufferLength == 0)
    {
        m_Pending = false;
        return true;
    }
    uint64_t written = 0;
    // A short write counts as failure and keeps the bytes pending, so a later call tries the whole
    // range again.
    const bool ok = m_File.WriteAt(m_BufferStart, m_BufferLength, m_Page, &written) && written == m_BufferLength;
    if (ok)
    {
        m_BufferLength = 0;
        m_Pending = false;
    }
    return ok;
}
