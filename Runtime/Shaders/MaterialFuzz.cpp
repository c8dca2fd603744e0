// libFuzzer target: stored material bytes read by the plain stream reader and by the checked
// reader against the class's own tree (tags and disabled passes by name, the saved property
// maps), then awoken (its properties built without a shader) and written again.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void Check(Material& material)
    {
        material.AwakeFromLoad(kDidLoadFromDisk);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWrite writer(0, -2);
        writer.GetCachedWriter().InitWrite(sink);
        material.TransferStreamWrite(writer);
        if (!writer.GetCachedWriter().FinishWriting())
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterShaderTypes);
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<Material>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<Material>(); }, Check);
    return 0;
}
