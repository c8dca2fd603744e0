/*
 * Owns a block of 32-bit texels and converts it to and from nested chunks. Read empties the
 * texture, checks the outer form, then walks its chunks, handing the body to ReadBody, which sizes
 * the texels through SetSize before filling them. Each chunk must end within the form, and the
 * form within the stream. Write computes all lengths first, so it never seeks back to patch a
 * header.
 */
#include "Platform/Enlighten/GeoRGBXTexture.h"

#include <cstring>

namespace Geo
{
    namespace
    {
        // Puts the first character in the lowest byte, so "FORM" becomes 0x4D524F46 and a
        // little-endian machine stores its letters in reading order.
        constexpr uint32_t FourCC(const char (&id)[5]) { return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 | uint32_t(uint8_t(id[3])) << 24; }
        constexpr uint32_t kForm = FourCC("FORM");
        constexpr uint32_t kType = FourCC("RTEX");
        constexpr uint32_t kVersion = FourCC("VERS");
        constexpr uint32_t kBody = FourCC("BODY");
        constexpr int32_t kBodyHeaderBytes = 16;

        bool WriteChunkHeader(IGeoStream& stream, uint32_t id, uint32_t length)
        {
            return stream.Write(&id, 4, 1) == 1 && stream.Write(&length, 4, 1) == 1;
        }
    }

    GeoRGBXTexture* GeoRGBXTexture::Create()
    {
        // The constructor is protected; New reaches it as a friend. The result is null when memory
        // runs out.
        return GEO_NEW(GeoRGBXTexture, "GeoRGBXTexture");
    }

    void GeoRGBXTexture::Release()
    {
        GEO_DELETE(this, "GeoRGBXTexture");
    }

    GeoRGBXTexture::~GeoRGBXTexture()
    {
        Clear();
    }

    void GeoRGBXTexture::Clear()
    {
        GEO_ALIGNED_FREE(m_Texels, "GeoRGBXTexture texels");
        m_Texels = nullptr;
        m_Width = m_Height = 0;
    }

    bool GeoRGBXTexture::SetSize(int32_t width, int32_t height)
    {
        if (width < 0 || height < 0)
            return false;
        // A zero width or height is valid: it keeps the dimensions but holds no texels, so
        // GetTexels() is then null.
        const uint64_t count = uint64_t(width) * uint64_t(height);
        uint32_t* texels = nullptr;
        if (count > 0)
        {
            if (count > SIZE_MAX / 4)
                return false;
            texels = static_cast<uint32_t*>(GEO_ALIGNED_MALLOC(size_t(count) * 4, 16, "GeoRGBXTexture texels"));
            if (!texels)
                return false;
            memset(texels, 0, size_t(count) * 4);
        }
        // The old texels go only once the new ones exist, which keeps the texture unchanged on
        // failure.
        Clear();
        m_Texels = texels;
        m_Width = width;
        m_Height = height;
        return true;
    }

    bool GeoRGBXTexture::Read(IGeoStream& stream)
    {
        Clear();
        uint32_t id = 0, formLength = 0, type = 0;
        if (stream.Read(&id, 4, 1) != 1 || stream.Read(&formLength, 4, 1) != 1)
            return false;
        // The length counts from just after its own field and includes the 4-byte type. The 64-bit
        // sum cannot wrap as a 32-bit one could.
        const uint64_t formEnd = stream.Tell() + formLength;
        if (id != kForm || formLength < 4 || stream.Read(&type, 4, 1) != 1 || type != kType)
        {
            Report(Severity::Error, "Stream is not a GeoRGBXTexture object");
            return false;
        }
        if (formEnd > stream.GetLength())
            return false;
        bool hasBody = false;
        // A chunk header takes 8 bytes, so a shorter remainder ends the walk.
        while (stream.Tell() + 8 <= formEnd)
        {
            uint32_t chunk = 0, length = 0;
            if (stream.Read(&chunk, 4, 1) != 1 || stream.Read(&length, 4, 1) != 1)
                return false;
            const uint64_t chunkEnd = stream.Tell() + length;
            if (chunkEnd > formEnd)
            {
                Clear();
                return false;
            }
            if (chunk == kVersion)
            {
                // The version must be present but its value is not compared with anything.
                int32_t version = 0;
                if (length < 4 || stream.Read(&version, 4, 1) != 1)
                    return false;
            }
            else if (chunk == kBody)
            {
                if (!ReadBody(stream, length))
                {
                    Clear();
                    return false;
                }
                hasBody = true;
            }
            else
            {
                Report(Severity::Info, "Unknown block : %c%c%c%c\n", char(chunk), char(chunk >> 8), char(chunk >> 16), char(chunk >> 24));
            }
            // Jumps to the declared end however much was consumed, which skips unknown chunks and
            // surplus bytes.
            stream.Seek(chunkEnd);
        }
        stream.Seek(formEnd);
        // A form without a body is refused even if its chunks were well formed.
        if (!hasBody || !stream.IsOk())
        {
            Clear();
            return false;
        }
        return true;
    }

    bool GeoRGBXTexture::ReadBody(IGeoStream& stream, uint32_t length)
    {
        int32_t header[4];
        if (length < kBodyHeaderBytes || !stream.ReadAll(header, 4, 4))
            return false;
        const int32_t width = header[0], height = header[1];
        if (width < 0 || height < 0)
            return false;
        // Width × height in 64 bits, bounded by the chunk before the texels are allocated.
        const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
        // The length test above keeps this subtraction from wrapping. The product fits too, since
        // two non-negative int32 values times 4 stay below 2^64.
        if (bytes > length - kBodyHeaderBytes || bytes > stream.BytesLeft())
            return false;
        if (!SetSize(width, height))
            return false;
        return bytes == 0 || stream.ReadAll(m_Texels, 4, size_t(bytes / 4));
    }

    bool GeoRGBXTexture::Write(IGeoStream& stream) const
    {
        const uint32_t texelBytes = uint32_t(uint64_t(m_Width) * uint64_t(m_Height) * 4);
        const uint32_t bodyLength = kBodyHeaderBytes + texelBytes;
        // Sums the type, the version chunk and the body chunk. A 2 × 1 image has 8 texel bytes, a
        // body of 24 and a form of 4 + 12 + 32 = 48, making 56 bytes with the form's own header.
        const uint32_t formLength = 4 + (8 + 4) + (8 + bodyLength);
        const int32_t version = 1;
        const int32_t header[4] = {m_Width, m_Height, m_Width, 0};
        return WriteChunkHeader(stream, kForm, formLength) && stream.Write(&kType, 4, 1) == 1
            && WriteChunkHeader(stream, kVersion, 4) && stream.Write(&version, 4, 1) == 1
            && WriteChunkHeader(stream, kBody, bodyLength) && stream.Write(header, 4, 4) == 4
            && (texelBytes == 0 || stream.Write(m_Texels, 4, texelBytes / 4) == texelBytes / 4);
    }
}
