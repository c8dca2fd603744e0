#pragma once
// A whole resource file read into memory at once (alignment 16, label "Resource").

#include <cstdint>

class ResourceImage
{
public:
    // Logs "Resource image couldn't be loaded completely" when the read falls short; a file
    // of 4 GiB or more is refused (logged) and leaves the image empty.
    explicit ResourceImage(const char* path);
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;
    ~ResourceImage();

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
};
