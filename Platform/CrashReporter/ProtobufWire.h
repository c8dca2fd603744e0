#pragma once
// Protocol-buffer wire encoding for crash reports, safe in a signal handler: no allocation, no
// locks, only write(2). A sink either counts bytes (measuring) or counts and writes them to a
// file descriptor, so a record's length is measured by the same encoders that later write it.
#include <cstddef>
#include <cstdint>

namespace wire
{
    enum WireType : uint32_t
    {
        kVarint = 0,
        kFixed64 = 1,
        kLengthDelimited = 2,
        kFixed32 = 5,
    };

    struct Sink
    {
        int fd = -1;              // -1: no file
        uint8_t* memory = nullptr; // or into this buffer, of capacity bytes
        size_t capacity = 0;
        uint64_t count = 0;       // bytes encoded so far
        bool failed = false;      // a write failed or the buffer is full; later writes are skipped

        static Sink Measuring() { return Sink(); }
        static Sink ToFile(int fd);
        static Sink ToMemory(uint8_t* buffer, size_t capacity);
        void Write(const void* bytes, size_t length);
    };

    // Base-128, low group first: at most 10 bytes.
    void WriteVarint(Sink& sink, uint64_t value);
    void WriteTag(Sink& sink, uint32_t field, WireType type);
    // Tag, varint byte length, the bytes without terminator. Null is empty.
    void WriteText(Sink& sink, uint32_t field, const char* text, size_t length);
    void WriteText(Sink& sink, uint32_t field, const char* text);
    void WriteVarintField(Sink& sink, uint32_t field, uint64_t value);
    // Tag and length of a nested record whose fields come next.
    void WriteRecordHeader(Sink& sink, uint32_t field, uint64_t length);
}
