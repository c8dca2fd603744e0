// libFuzzer target: cube maps, 3-D textures, 2-D texture arrays and cube-map arrays read from
// stored bytes (the first byte picks the class), the plain way and the type-tree-checked way.
// Whatever the bytes, pixels exist only when they fill the stored layout exactly, the stream
// path is no longer than the input, and the upload of what was read reads only bytes of the
// pixels (the device below touches every byte it is given). Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cstring>

namespace
{
    size_t s_InputSize = 0;

    // Reads every byte of an upload, so an upload past the pixels shows as an overflow.
    class TouchingDevice : public RecordingGfxDevice
    {
    public:
        void UploadTextureCube(TextureID, const void* data, size_t size, size_t, int, int, int, uint32_t) override { Touch(data, size); }
        void UploadTexture3D(TextureID, const void* data, size_t size, int, int, int, int, int, uint32_t) override { Touch(data, size); }
        void UploadTexture2DArray(TextureID, const void* data, size_t size, int, int, int depth, int, int, uint32_t) override
        {
            Touch(data, size * size_t(depth));
        }
        void UploadTextureCubeArray(TextureID, const void* data, size_t size, int, int count, int, int, uint32_t) override
        {
            Touch(data, size * 6 * size_t(count));
        }
        volatile uint32_t m_Sum = 0;

    private:
        void Touch(const void* data, size_t size)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            for (size_t i = 0; i < size; ++i)
                m_Sum += bytes[i];
        }
    };
    TouchingDevice* s_Device = nullptr;

    struct Kind
    {
        Object* (*make)();
        TypeTree* tree;
    };
    Kind s_Kinds[4];

    void CheckReadTexture(Texture& texture)
    {
        if (texture.GetStreamData().path.size() > s_InputSize || std::strlen(texture.GetName()) > s_InputSize)
            __builtin_trap();
        if (texture.IsDerivedFrom(Cubemap::GetTypeStatic()))
        {
            const SharedTextureData* store = static_cast<Cubemap&>(texture).GetSharedTextureData();
            if (store != nullptr && store->HasData() && (store->GetImageCount() != 6 || store->GetDataSize() < store->GetImageSize() * 6))
                __builtin_trap();
        }
        // Streamed data would wait for a read of a file: only inline pixels are uploaded here.
        if (texture.GetStreamData().path.empty())
            texture.AwakeFromLoad(kDidLoadFromDisk);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] { RegisterTextureClasses(); });
    s_Device = new TouchingDevice();
    SetGfxDevice(s_Device);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.npotSupport = NPOTSupport::kFull;
    caps.maxTextureSize = 16384;
    caps.maxTextureArraySlices = 2048;
    caps.has3DTextures = caps.has2DArrayTextures = caps.hasCubeArrayTextures = true;
    s_Kinds[0].make = [] { return static_cast<Object*>(NewResetObjectOf<Cubemap>()); };
    s_Kinds[1].make = [] { return static_cast<Object*>(NewResetObjectOf<Texture3D>()); };
    s_Kinds[2].make = [] { return static_cast<Object*>(NewResetObjectOf<Texture2DArray>()); };
    s_Kinds[3].make = [] { return static_cast<Object*>(NewResetObjectOf<CubemapArray>()); };
    for (Kind& kind : s_Kinds)
        kind.tree = BuildRunningTypeTreeOf(kind.make);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TestLogCapture quiet;
    s_Device->ClearCalls();
    const Kind& kind = s_Kinds[data[0] % 4];
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data + 1, size - 1);
    s_InputSize = size;
    ReadByBothReaders(bytes, *kind.tree, kind.make, [](Object& object) { CheckReadTexture(static_cast<Texture&>(object)); });
    return 0;
}
