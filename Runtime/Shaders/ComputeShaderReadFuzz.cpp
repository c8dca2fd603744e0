// libFuzzer target: stored compute-shader bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then awoken on the recording device with compute
// shaders (kernels, capacities, the constant-buffer block) and written again.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;
    RecordingGfxDevice* s_Device = nullptr;

    void Check(ComputeShader& shader)
    {
        shader.AwakeFromLoad(kDidLoadFromDisk);
        for (int kernel = 0; kernel < shader.GetKernelCount(); ++kernel)
            shader.Dispatch(kernel, 1, 1, 1);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWrite writer(0, -2);
        writer.GetCachedWriter().InitWrite(sink);
        shader.TransferStreamWrite(writer);
        if (!writer.GetCachedWriter().FinishWriting())
            __builtin_trap();
        s_Device->ClearCalls();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterShaderTypes);
    s_Device = TRELM_NEW(RecordingGfxDevice, kMemGfxDevice)();
    s_Device->SetRecording(false);
    SetGfxDevice(s_Device);
    GetGraphicsCaps().shaderCaps |= 0x4000u;
    ShaderPassContext::CreateGlobal();
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<ComputeShader>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<ComputeShader>(); }, Check);
    return 0;
}
