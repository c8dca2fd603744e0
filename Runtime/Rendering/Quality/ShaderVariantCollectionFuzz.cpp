// libFuzzer target: stored shader variant collection bytes read by the plain stream reader and
// by the checked reader against the class's own tree, resolved against two shaders made at
// start-up (the stored references may name them, other objects or nothing), walked and warmed
// up: every pass visited is a normal pass of the variant's light mode, 0-14.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Rendering/CameraFuzzSupport.h"
#include "Runtime/Rendering/Quality/ShaderVariantWarmUp.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    void MakeShader(const char* lightMode)
    {
        Shader& shader = *CreateObjectFromCode<Shader>();
        SerializedShader& parsed = *shader.GetParsedForm();
        parsed.m_Name = "Fuzz/Variants";
        SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
        SerializedPass& pass = subShader.m_Passes.emplace_back();
        pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID(lightMode);
        pass.m_ProgramMask = 0x6;
        pass.m_Programs[1].m_SubPrograms.emplace_back();
        pass.m_Programs[2].m_SubPrograms.emplace_back();
        subShader.m_Passes.emplace_back().m_Type = kPassGrab;
        shader.EnsureBuilt();
    }

    void Visit(Shader&, int32_t, ShaderPass& pass, DynamicVBO*, ShaderPassContext&, void*)
    {
        if (pass.kind != kPassNormal || pass.lightModeIndex < 0 || pass.lightModeIndex > 14)
            __builtin_trap();
    }

    void Check(ShaderVariantCollection& collection)
    {
        collection.AwakeFromLoad(kDidLoadFromDisk);
        ForEachCollectionVariant(collection, &Visit, nullptr, nullptr);
        collection.WarmUp(true);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCameraFuzzing();
    ShaderPassContext::CreateGlobal();
    MakeShader("ALWAYS");
    MakeShader("FORWARDBASE");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<ShaderVariantCollection>(data, size, &Check);
    return 0;
}
