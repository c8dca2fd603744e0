// libFuzzer target: a shader asset's GLSL text split into stages, its runtime-instancing sizes
// written and every stage patched under a few capability records. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Runtime/GfxDevice/opengles/GlslStageTextGLES.h"

#include "Runtime/GfxDevice/ShaderSourceUtilities.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::string stages[kGlslStageCount];
    SplitGlslStages(text, size, stages);

    GraphicsCapsGLES caps[2];
    caps[1].isES31OrGL43 = true;
    caps[1].glMajor = 3;
    caps[1].glMinor = 2;
    caps[1].hasUniformBuffers = true;
    caps[1].defineAdrenoES3 = true;
    caps[1].stripTranspose = true;
    caps[1].hasDynamicIndexES2 = true;
    for (int stage = 0; stage < kGlslStageCount; ++stage)
    {
        std::string& stageText = stages[stage];
        const std::string field = InstancingSizeField(128);
        for (size_t at : FindInstancingSizePositions(stageText))
        {
            if (at + field.size() > stageText.size())
                __builtin_trap();
            stageText.replace(at, field.size(), field);
        }
        for (const GraphicsCapsGLES& record : caps)
        {
            std::string patched = stageText;
            if (stage == kStageFragment)
                patched = PatchFragmentGLES(stageText, true, true, record);
            else
            {
                ApplyCommonPatchesGLES(patched, stage, record);
                ApplyStripTransposeGLES(patched, stage, record);
            }
        }
    }

    // The struct and array name parsers see the same bytes as a uniform name.
    const std::string name(text, size);
    core::string structName, member, error;
    int index = 0;
    ParseStructParameterName(name.c_str(), structName, member, index, error);
    size_t baseLength = 0;
    if (ParseArrayParameterName(name.c_str(), baseLength) && baseLength > name.size())
        __builtin_trap();
    return 0;
}
