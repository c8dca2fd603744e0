// libFuzzer target: 2-D textures read from stored bytes, the plain way and the type-tree-checked
// way. Whatever the bytes, a pixel store exists only when the image data filled the stored
// layout exactly, the stream path is no longer than the input, and the upload of what was read
// reads only bytes of the store (the device below touches every byte it is given). Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cstring>

namespace
{
    TypeTree* s_Tree = nullptr;
    size_t s_InputSize = 0;

    // Reads every byte of an upload, so an upload past the store shows as an overflow.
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

    void CheckReadTexture(Texture2D& texture)
    {
        if (texture.GetStreamData().path.size() > s_InputSize || std::strlen(texture.GetName()) > s_InputSize)
            __builtin_trap();
        if (const SharedTextureData* store = texture.GetSharedTextureData())
        {
            const uint64_t images = store->GetImageSize() * uint64_t(store->GetImageCount());
            if (store->HasData() && store->GetDataSize() < images)
                __builtin_trap();
        }
        // Streamed data would wait for a read of a file: only inline pixels are uploaded here.
        if (texture.GetStreamData().path.empty())
            texture.AwakeFromLoad(kDidLoadFromDisk);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] { Texture2D::RegisterClass(); });
    s_Device = new TouchingDevice();
    SetGfxDevice(s_Device);
    GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
    GetGraphicsCaps().maxTextureSize = 16384;
    s_Tree = BuildRunningTypeTreeOf(NewResetObjectOf<Texture2D>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    s_Device->ClearCalls();
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    s_InputSize = size;
    ReadByBothReaders(bytes, *s_Tree, NewResetObjectOf<Texture2D>, CheckReadTexture);
    return 0;
}
