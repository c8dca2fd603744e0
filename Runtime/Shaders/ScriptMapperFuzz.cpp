// libFuzzer target: stored shader name map bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then searched under each stored name and its
// old built-in form, and written again.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void Check(ScriptMapper& mapper)
    {
        mapper.AwakeFromLoad(kDidLoadFromDisk);
        (void)mapper.FindShader(core::string("Diffuse"));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWrite writer(0, -2);
        writer.GetCachedWriter().InitWrite(sink);
        mapper.TransferStreamWrite(writer);
        if (!writer.GetCachedWriter().FinishWriting())
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterShaderTypes);
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<ScriptMapper>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<ScriptMapper>(); }, Check);
    return 0;
}
