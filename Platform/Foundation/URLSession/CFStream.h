#pragma once
// Bound stream pairs (CFStreamCreateBoundPair): what is written to the write end can be read
// from the read end, through a buffer of the given size. A write takes what fits (0 when the
// buffer is full, -1 once the read end is closed); a read takes what is buffered (0 at the end,
// after the write end closed and the buffer drained). The streams are toll-free with
// NSInputStream and NSOutputStream. Only bound pairs are built: no file, data or socket streams.
// Either end from any thread.
#include "Platform/Foundation/NSObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

enum NSStreamStatus : unsigned long
{
    NSStreamStatusNotOpen = 0,
    NSStreamStatusOpen = 2,
    NSStreamStatusAtEnd = 5,
    NSStreamStatusClosed = 6,
    NSStreamStatusError = 7,
};

struct BoundStreamBuffer;

class NSStream : public NSObject
{
public:
    void open();
    void close();
    NSStreamStatus streamStatus() const;

protected:
    NSStream(std::shared_ptr<BoundStreamBuffer> buffer, bool readEnd) : m_Buffer(std::move(buffer)), m_ReadEnd(readEnd) {}
    ~NSStream() override; // closes

    std::shared_ptr<BoundStreamBuffer> m_Buffer;
    bool m_ReadEnd;
};

class NSInputStream : public NSStream
{
public:
    // Bytes read, 0 at the end, -1 when not open.
    long read(uint8_t* buffer, unsigned long maxLength);
    bool hasBytesAvailable() const;
    // Called (on the writer's thread, briefly) whenever bytes or the end arrive; empty to stop.
    void setReadableHandler(std::function<void()> handler);

private:
    friend void CFStreamCreateBoundPair(const void*, NSInputStream**, class NSOutputStream**, long);
    explicit NSInputStream(std::shared_ptr<BoundStreamBuffer> buffer) : NSStream(std::move(buffer), true) {}
};

class NSOutputStream : public NSStream
{
public:
    // Bytes taken (0 when the buffer is full), -1 when not open or the read end closed.
    long write(const uint8_t* buffer, unsigned long maxLength);
    bool hasSpaceAvailable() const;

private:
    friend void CFStreamCreateBoundPair(const void*, NSInputStream**, NSOutputStream**, long);
    explicit NSOutputStream(std::shared_ptr<BoundStreamBuffer> buffer) : NSStream(std::move(buffer), false) {}
};

using CFReadStreamRef = NSInputStream*;
using CFWriteStreamRef = NSOutputStream*;
using CFAllocatorRef = const void*;
using CFIndex = long;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// Two new streams (the caller releases both), not open; bufferSize below 1 is taken as 1.
void CFStreamCreateBoundPair(CFAllocatorRef allocator, CFReadStreamRef* readStream, CFWriteStreamRef* writeStream, CFIndex bufferSize);
