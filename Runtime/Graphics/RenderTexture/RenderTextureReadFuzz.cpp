// libFuzzer target: render textures read from stored bytes, the plain way and the type-tree-checked
// way, then awoken and created on a recording device. Whatever the bytes, the descriptor ends
// inside its ranges (formats 0..150, depth kinds 0..2, dimensions 2..6, sizes and samples at
// least 1) and creation either fails or makes both surfaces. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;
    RecordingGfxDevice* s_Device = nullptr;

    void CheckReadTexture(RenderTexture& texture)
    {
        texture.AwakeFromLoad(kDidLoadFromDisk);
        const RenderTextureDesc& desc = texture.GetDesc();
        if (desc.colorFormat < 0 || desc.colorFormat > 150 || desc.depthFormat < 0 || desc.depthFormat > 2 || desc.dimension < 2 ||
            desc.dimension > 6 || desc.width < 1 || desc.height < 1 || desc.antiAliasing < 1 || desc.antiAliasing > 32 || desc.volumeDepth < 1)
            __builtin_trap();
        if (texture.Create() && (texture.GetColorSurface() == nullptr || texture.GetDepthSurface() == nullptr))
            __builtin_trap();
        texture.Release();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        Texture2D::RegisterClass();
        RenderTexture::RegisterClass();
    });
    s_Device = InstallRenderTextureFuzzDevice();
    s_Tree = BuildRunningTypeTreeOf(NewResetObjectOf<RenderTexture>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    s_Device->ClearCalls();
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, NewResetObjectOf<RenderTexture>, CheckReadTexture);
    return 0;
}
