/*
 * Feeds a decoder from a read function: Open stores the reader and runs the subclass's ReadHeader,
 * and ReadSource counts what is delivered.
 */
#include "Modules/ImageConversion/ImageDecoder.h"

#include <algorithm>
#include <cstring>

// The end shows as a short count: with 10 bytes left, requests for 16 give 10, then 0.
size_t MemoryImageSource::Read(void* context, void* destination, size_t count)
{
    MemoryImageSource& source = *static_cast<MemoryImageSource*>(context);
    const size_t delivered = std::min(source.remaining, count);
    if (delivered > 0)
    {
        std::memcpy(destination, source.data, delivered);
        source.data += delivered;
        source.remaining -= delivered;
    }
    return delivered;
}

bool ImageDecoder::Open(void* readContext, ImageReadFunction read, uint64_t sourceSize)
{
    m_ReadContext = readContext;
    m_Read = read;
    m_SourceSize = sourceSize;
    m_Delivered = 0;
    return ReadHeader();
}

size_t ImageDecoder::ReadSource(void* destination, size_t count)
{
    const size_t delivered = m_Read != nullptr ? m_Read(m_ReadContext, destination, count) : 0;
    m_Delivered += delivered;
    return delivered;
}
