#pragma once
// The GI kit's stream over an open engine file, through a 4,096-byte page: reads that fit one
// aligned page are served from it, others go to the file directly in chunks; writes gather in
// the page until one falls outside it. Pending writes reach the file before the stream dies.
// Not thread safe; the file stays the caller's.

#include "Platform/Enlighten/GeoCore.h"

class FileAccessor;

class TrelmGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kPageSize = 4096;
    static constexpr uint64_t kMaxChunk = 0x20000000;

    explicit TrelmGeoStream(FileAccessor& file) : m_File(file) {}
    ~TrelmGeoStream() override;
    TrelmGeoStream(const TrelmGeoStream&) = delete;
    TrelmGeoStream& operator=(const TrelmGeoStream&) = delete;

    size_t Read(void* destination, size_t size, size_t count) override;
    uint64_t Tell() override { return m_Position; }
    // Always true; the page is not touched.
    bool Seek(uint64_t position) override { m_Position = position; return true; }
    // Set after a read served directly from the file.
    bool IsEof() override { return m_AtEnd; }
    bool IsOk() override { return m_Good; }
    size_t Write(const void* source, size_t size, size_t count) override;
    uint64_t GetLength() override;

private:
    bool WritePending();

    FileAccessor& m_File;
    bool m_Good = true;
    bool m_AtEnd = false;
    bool m_Pending = false;   // the page holds bytes not yet written
    uint64_t m_Position = 0;
    uint64_t m_BufferStart = 0;
    uint64_t m_BufferLength = 0;
    uint8_t m_Page[kPageSize];
};
