// libFuzzer target: custom render textures read from stored bytes by both readers, then updated
// twice on a recording device (surfaces, zones with their wrapped copies, the second buffer) and
// drawn once by the manager (initialisation, faces, slices the zones cover).
// Whatever the bytes, every pass batch holds 1 to 16 zones, the batches cover the shader zones
// exactly, each user zone gives at most nine shader zones (one without user zones), the second
// buffer exists only when double buffering is on, and one manager update updates the texture at
// most once. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;
    RecordingGfxDevice* s_Device = nullptr;

    void CheckReadTexture(CustomRenderTexture& texture)
    {
        texture.AwakeFromLoad(kDidLoadFromDisk);
        for (int step = 0; step < 2; ++step)
            texture.Update(0.016f);
        size_t covered = 0;
        for (const CustomRenderTexturePassBatch& batch : texture.GetPassBatches())
        {
            if (batch.zoneCount < 1 || batch.zoneCount > CustomRenderTexture::kMaxZonesPerBatch)
                __builtin_trap();
            covered += size_t(batch.zoneCount);
        }
        const size_t zones = texture.GetZoneCenters().size();
        const size_t userZones = texture.GetUpdateZones().size();
        if (covered != zones || texture.GetZoneSizesAndRotations().size() != zones || texture.GetZonePrimitiveIDs().size() != zones)
            __builtin_trap();
        if (zones > (userZones == 0 ? 1 : userZones * 9) || zones == 0)
            __builtin_trap();
        if ((texture.GetDoubleBuffer() != nullptr) && !texture.IsDoubleBuffered())
            __builtin_trap();
        // Registered by its awakening; its own requests (a read texture asks for none) and its
        // first initialisation are drawn.
        const int updates = texture.GetUpdateCount();
        CustomRenderTextureManager::GetPtr()->Update(true);
        if (texture.GetUpdateCount() > updates + 1)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        RenderTexture::RegisterClass();
        CustomRenderTexture::RegisterClass();
    });
    s_Device = InstallRenderTextureFuzzDevice();
    CustomRenderTextureManager::Create();
    s_Tree = BuildRunningTypeTreeOf(NewResetObjectOf<CustomRenderTexture>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    s_Device->ClearCalls();
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, NewResetObjectOf<CustomRenderTexture>, CheckReadTexture);
    return 0;
}
