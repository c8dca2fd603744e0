#pragma once
// StringBuilder: collects text in fixed-size chunks, so appending never moves what was
// written; ToString copies it out once. Not thread safe.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"

#include <cstddef>

class StringBuilder
{
public:
    // chunkSize: bytes per chunk (at least 1); chunks are allocated under label.
    explicit StringBuilder(size_t chunkSize, MemLabelId label = kMemString);
    ~StringBuilder();
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    void Append(const char* bytes, size_t length);
    void AppendCString(const char* text);
    size_t GetLength() const { return m_Length; }
    // The whole text, under the builder's label.
    core::string ToString() const;

private:
    struct Chunk;

    Chunk* m_First;
    Chunk* m_Last;
    size_t m_ChunkSize;
    size_t m_Length;
    MemLabelId m_Label;
};
