// libFuzzer target: stored shader bytes read by the plain stream reader and by the checked reader
// against the class's own tree (parsed form, pass names, the program blob's platform choice and
// decompression), then every present variant's data record looked up and read; the same bytes
// also go straight to the record reader and, as program data, to the entry lookup. Each read
// shader then builds its runtime form without a device (sub-programs, pass states, use passes and
// fallbacks through the stored dependency list, which may name the shader itself).
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void ReadRecord(const uint8_t* data, uint32_t length, ShaderKeywordResolver& resolver)
    {
        (void)ReadBinarySubProgramType(data, data + length);
        SerializedSubProgram* sub = ReadBinarySubProgram(data, data + length, *resolver.GetGlobalMap(), resolver.GetLocalMap());
        if (sub != nullptr)
            TRELM_DELETE(sub, kMemShader);
    }

    // Looks up every entry the program data's count names (at most 64) and reads it.
    void ReadEntries(const dynamic_array<uint8_t>& programData, ShaderKeywordResolver& resolver)
    {
        for (uint32_t index = 0; index < 64; ++index)
        {
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            if (!GetSubProgramData(programData, index, data, length))
                break;
            if (data < programData.data() || data + length > programData.data() + programData.size())
                __builtin_trap();
            ReadRecord(data, length, resolver);
        }
    }

    void Check(Shader& shader)
    {
        SerializedShader* parsed = shader.GetParsedForm();
        if (parsed == nullptr)
            __builtin_trap();
        ReadEntries(shader.GetProgramData(), shader.GetKeywordResolver());
        shader.EnsureBuilt();
        if (shader.GetParsedForm() != nullptr)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterShaderTypes);
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<Shader>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);

    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<Shader>(); }, Check);

    ShaderKeywordResolver resolver(GetShaderGlobalKeywordMap());
    ReadRecord(bytes.data(), uint32_t(bytes.size()), resolver);
    ReadEntries(bytes, resolver);
    return 0;
}
