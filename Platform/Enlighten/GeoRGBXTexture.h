#pragma once
// The kit's 8-bit RGBX image and its chunked file: one chunk "FORM" of type "RTEX" holding a
// "VERS" chunk (int32 version) and a "BODY" chunk (int32 width, height, stride in texels and
// a reserved zero, then the texels, 4 bytes each). A chunk is a four-character identifier, a
// uint32 length of what follows inside it and its contents; odd contents get a zero pad byte,
// counted in the length. Unknown chunks inside the form are skipped with a console line.

#include "Platform/Enlighten/GeoCore.h"

namespace Geo
{
    class GeoRGBXTexture
    {
    public:
        static GeoRGBXTexture* Create();
        // Destroys the texture (its texels, then itself).
        virtual void Release();

        // Replaces the contents. False on a malformed or truncated file (the texture is then
        // empty); the stream's length bounds every stored size before anything is allocated.
        bool Read(IGeoStream& stream);
        bool Write(IGeoStream& stream) const;

        // False (and the texture unchanged) when the texels cannot be allocated.
        bool SetSize(int32_t width, int32_t height);
        int32_t GetWidth() const { return m_Width; }
        int32_t GetHeight() const { return m_Height; }
        uint32_t* GetTexels() { return m_Texels; }
        const uint32_t* GetTexels() const { return m_Texels; }

    protected:
        GeoRGBXTexture() = default;
        virtual ~GeoRGBXTexture();
        template<typename T, typename... Args> friend T* New(const char*, int, const char*, Args&&...);
        template<typename T> friend void Delete(T*, const char*, int, const char*);

    private:
        bool ReadBody(IGeoStream& stream, uint32_t length);
        void Clear();

        int32_t m_Width = 0;
        int32_t m_Height = 0;
        uint32_t* m_Texels = nullptr;
    };
}
