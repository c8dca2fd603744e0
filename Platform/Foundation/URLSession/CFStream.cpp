/*
 * Implements a pair of streams joined by one ring buffer in memory. Both ends share the buffer,
 * its mutex and an array of two statuses indexed by m_ReadEnd: 0 for the write end, 1 for the read
 * end. Reading and writing do not wait for the other end to make room or bring bytes: they move
 * what they can and return the count. An end must be opened before it reads or writes, and once
 * closed it cannot be opened again.
 */
#include "Platform/Foundation/URLSession/CFStream.h"

#include <algorithm>
#include <mutex>
#include <vector>

struct BoundStreamBuffer
{
    explicit BoundStreamBuffer(size_t capacity) : ring(capacity) {}

    mutable std::mutex lock;
    std::vector<uint8_t> ring;
    size_t start = 0; // first buffered byte
    size_t count = 0;
    NSStreamStatus status[2] = {NSStreamStatusNotOpen, NSStreamStatusNotOpen}; // write end, read end
    std::function<void()> readable;

    // Called with lock held, so the handler must not call either stream: the mutex is not
    // recursive. It should just signal the reader to come back.
    void NotifyReader()
    {
        if (readable)
            readable();
    }
};

NSStream::~NSStream()
{
    close();
}

void NSStream::open()
{
    std::lock_guard hold(m_Buffer->lock);
    if (m_Buffer->status[m_ReadEnd] == NSStreamStatusNotOpen)
        m_Buffer->status[m_ReadEnd] = NSStreamStatusOpen;
}

void NSStream::close()
{
    std::lock_guard hold(m_Buffer->lock);
    // The destructor closes again after an explicit close; returning here keeps the reader from
    // being told of the end twice.
    if (m_Buffer->status[m_ReadEnd] == NSStreamStatusClosed)
        return;
    m_Buffer->status[m_ReadEnd] = NSStreamStatusClosed;
    if (m_ReadEnd)
        m_Buffer->readable = nullptr;
    else
        m_Buffer->NotifyReader();
}

NSStreamStatus NSStream::streamStatus() const
{
    std::lock_guard hold(m_Buffer->lock);
    NSStreamStatus status = m_Buffer->status[m_ReadEnd];
    // The end is worked out, not stored: the read end's slot stays open, which is why read still
    // returns 0 here and not -1.
    if (m_ReadEnd && status == NSStreamStatusOpen && m_Buffer->count == 0 && m_Buffer->status[0] == NSStreamStatusClosed)
        return NSStreamStatusAtEnd;
    return status;
}

long NSInputStream::read(uint8_t* buffer, unsigned long maxLength)
{
    BoundStreamBuffer& b = *m_Buffer;
    std::lock_guard hold(b.lock);
    if (b.status[1] != NSStreamStatusOpen)
        return -1;
    size_t taken = std::min<size_t>(maxLength, b.count);
    // Wraps at the ring's end: with 1,024 bytes, start 600 and 900 buffered, 424 come from the
    // tail and 476 from the front.
    for (size_t i = 0; i < taken; ++i)
        buffer[i] = b.ring[(b.start + i) % b.ring.size()];
    b.start = (b.start + taken) % b.ring.size();
    b.count -= taken;
    return long(taken);
}

bool NSInputStream::hasBytesAvailable() const
{
    std::lock_guard hold(m_Buffer->lock);
    return m_Buffer->count != 0;
}

void NSInputStream::setReadableHandler(std::function<void()> handler)
{
    std::lock_guard hold(m_Buffer->lock);
    // Bytes buffered before this call do not trigger the handler; hasBytesAvailable tells of them.
    m_Buffer->readable = std::move(handler);
}

long NSOutputStream::write(const uint8_t* buffer, unsigned long maxLength)
{
    BoundStreamBuffer& b = *m_Buffer;
    std::lock_guard hold(b.lock);
    if (b.status[0] != NSStreamStatusOpen || b.status[1] == NSStreamStatusClosed)
        return -1;
    size_t taken = std::min<size_t>(maxLength, b.ring.size() - b.count);
    for (size_t i = 0; i < taken; ++i)
        b.ring[(b.start + b.count + i) % b.ring.size()] = buffer[i];
    b.count += taken;
    if (taken != 0)
        b.NotifyReader();
    return long(taken);
}

bool NSOutputStream::hasSpaceAvailable() const
{
    std::lock_guard hold(m_Buffer->lock);
    return m_Buffer->status[0] == NSStreamStatusOpen && m_Buffer->status[1] != NSStreamStatusClosed && m_Buffer->count < m_Buffer->ring.size();
}

void CFStreamCreateBoundPair(CFAllocatorRef, CFReadStreamRef* readStream, CFWriteStreamRef* writeStream, CFIndex bufferSize)
{
    // At least one byte, since the indexes are taken modulo the ring's size.
    auto buffer = std::make_shared<BoundStreamBuffer>(size_t(std::max<CFIndex>(bufferSize, 1)));
    if (readStream != nullptr)
        *readStream = new NSInputStream(buffer);
    if (writeStream != nullptr)
        *writeStream = new NSOutputStream(buffer);
}
