#pragma once
// The bytes of a movie stored inside a larger file (a movie packed in a data archive at some
// offset), as the media loader's resource loader reads them: a window of the file from an offset,
// positions relative to its first byte. Reads never run past the window. Every allocation under
// the video label. One thread at a time (the loader reads under its lock).

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class File;

class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;
    // Opens path and serves size bytes from offset (0, or a size past the end: to the end);
    // false when the file does not open.
    virtual bool Init(const char* path, uint64_t offset, uint64_t size) = 0;
    // At the current position, which moves on; the count read.
    virtual uint64_t Read(uint64_t count, void* buffer) = 0;
    // At position (relative to the window); the current position then follows the read.
    virtual uint64_t ReadAt(uint64_t position, uint64_t count, void* buffer) = 0;
    // Clamped to the window's size.
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetPosition() const = 0;
};

class VideoDataFileProvider : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;

    bool Init(const char* path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t count, void* buffer) override;
    uint64_t ReadAt(uint64_t position, uint64_t count, void* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Size; }
    uint64_t GetPosition() const override;

private:
    void CloseFile();

    File* m_File;        // owned; null until Init opens one
    core::string m_Path; // video label
    uint64_t m_Size;     // bytes served
    uint64_t m_Offset;   // the file position of the first served byte
};

// A movie location as a local path: "file://" (any case) dropped and the rest made absolute;
// a URL with a scheme ("https://...") unchanged; anything else made absolute by the file system.
core::string URLToLocalPath(const char* location);
