/*
 * Encodes protobuf fields as tags, varints and raw bytes, all of which pass through Sink::Write.
 * The sink decides whether those bytes are counted, copied to memory or written to a descriptor,
 * so the encoders are the same for each. Errors aren't returned but stay in the sink's failed
 * flag.
 */
#include "Platform/CrashReporter/ProtobufWire.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace wire
{
    Sink Sink::ToFile(int fd)
    {
        Sink sink;
        sink.fd = fd;
        return sink;
    }

    Sink Sink::ToMemory(uint8_t* buffer, size_t capacity)
    {
        Sink sink;
        sink.memory = buffer;
        sink.capacity = capacity;
        return sink;
    }

    // count grows even after a failure, so it gives the size the whole output needs.
    void Sink::Write(const void* bytes, size_t length)
    {
        const uint64_t offset = count;
        count += length;
        if (failed)
            return;
        if (memory != nullptr)
        {
            // Testing length first keeps the subtraction from wrapping. With capacity 10, offset 8
            // and length 3, 8 > 7 fails and nothing is copied.
            if (length > capacity || offset > capacity - length)
                failed = true;
            else if (length != 0)
                std::memcpy(memory + offset, bytes, length);
            return;
        }
        if (fd < 0)
            return;
        const char* at = static_cast<const char*>(bytes);
        // write may accept part of the data, so the loop continues with the rest.
        while (length > 0)
        {
            ssize_t written = ::write(fd, at, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                failed = true;
                return;
            }
            at += written;
            length -= static_cast<size_t>(written);
        }
    }

    // 300 becomes 0xAC 0x02; zero still takes one byte.
    void WriteVarint(Sink& sink, uint64_t value)
    {
        uint8_t bytes[10];
        size_t length = 0;
        do
        {
            uint8_t group = value & 0x7F;
            value >>= 7;
            bytes[length++] = value != 0 ? static_cast<uint8_t>(group | 0x80) : group;
        }
        while (value != 0);
        sink.Write(bytes, length);
    }

    // Field 3, length-delimited, gives 3 * 8 + 2 = 26.
    void WriteTag(Sink& sink, uint32_t field, WireType type)
    {
        WriteVarint(sink, (static_cast<uint64_t>(field) << 3) | type);
    }

    void WriteText(Sink& sink, uint32_t field, const char* text, size_t length)
    {
        WriteTag(sink, field, kLengthDelimited);
        WriteVarint(sink, text != nullptr ? length : 0);
        if (text != nullptr && length != 0)
            sink.Write(text, length);
    }

    void WriteText(Sink& sink, uint32_t field, const char* text)
    {
        WriteText(sink, field, text, text != nullptr ? std::strlen(text) : 0);
    }

    void WriteVarintField(Sink& sink, uint32_t field, uint64_t value)
    {
        WriteTag(sink, field, kVarint);
        WriteVarint(sink, value);
    }

    // length must equal the bytes written next, or readers lose the field boundaries.
    void WriteRecordHeader(Sink& sink, uint32_t field, uint64_t length)
    {
        WriteTag(sink, field, kLengthDelimited);
        WriteVarint(sink, length);
    }
}
