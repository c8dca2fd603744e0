// libFuzzer target: LoadImage on arbitrary bytes (seeded with PNG and JPEG files). Whatever
// the bytes, the texture ends as RGB8 or ARGB8 with a store that holds its pixels, a failed
// load leaves the 8 x 8 placeholder, and the upload reads only bytes of the store (the device
// below touches every byte it is given). Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <cstring>

namespace
{
    class TouchingDevice : public RecordingGfxDevice
    {
    public:
        void UploadTexture2D(TextureID, int, const void* data, size_t size, int, int, int, int, uint32_t, int) override
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            for (size_t i = 0; i < size; ++i)
                m_Sum += bytes[i];
        }
        volatile uint32_t m_Sum = 0;
    };
    TouchingDevice* s_Device = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] { Texture2D::RegisterClass(); });
    s_Device = new TouchingDevice();
    SetGfxDevice(s_Device);
    GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
    GetGraphicsCaps().maxTextureSize = 16384;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    s_Device->ClearCalls();
    // The bytes in their own allocation, so a read past them shows as an overflow.
    uint8_t* bytes = size > 0 ? new uint8_t[size] : nullptr;
    if (size > 0)
        std::memcpy(bytes, data, size);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(4, 4, kTexFormatRGBA8, 0, 1, 1, nullptr);
    const bool loaded = LoadImage(*texture, bytes, size, (size & 1) != 0, false);
    const SharedTextureData* store = texture->GetSharedTextureData();
    if (store == nullptr || !store->HasData())
        __builtin_trap();
    const int format = texture->GetTextureFormat();
    if ((format != kTexFormatRGB8 && format != kTexFormatARGB8) || (!loaded && (format != kTexFormatRGB8 || texture->GetDataWidth() != 8)))
        __builtin_trap();
    if (store->GetDataSize() < uint64_t(store->GetWidth()) * store->GetHeight() * GetBytesPerPixelForTextureFormat(format))
        __builtin_trap();
    UploadLoadedImage(*texture);
    Object::DestroyObject(texture);
    delete[] bytes;
    return 0;
}
