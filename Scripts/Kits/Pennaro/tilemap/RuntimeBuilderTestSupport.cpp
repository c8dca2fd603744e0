#include "Scripts/Kits/Pennaro/tilemap/RuntimeBuilderTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <gtest/gtest.h>

namespace PennaroTest
{
RuntimeBuilderSetting::RuntimeBuilderSetting()
{
    SetGfxDevice(&m_Device);
    m_SavedCaps = GetGraphicsCaps();
    for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
        GetGraphicsCaps().formatCaps[format] |= 1u | 2u;
    // The shader's program samples one texture.
    GetGraphicsCaps().maxTextureUnits = 8;

    // A shader made in code is built from the parsed form its maker fills.
    ShaderAssetRecord builtin;
    EXPECT_TRUE(BuildShaderAsset(DescribeUnlitTextureShader(), builtin));
    shader = CreateObjectFromCode<Shader>();
    *shader->GetParsedForm() = builtin.parsed;
    shader->GetProgramData() = builtin.programData;
    shader->EnsureBuilt();
    EXPECT_TRUE(shader->IsSupported()) << "the device takes the built-in shader";
    // Listed under its own name, as the player's managers list the shaders they hold.
    mapper = CreateObjectFromCode<ScriptMapper>();
    mapper->AddShader(shader->GetInstanceID(), core::string(shader->GetShaderName()));
    RestoreShaders();
}

RuntimeBuilderSetting::~RuntimeBuilderSetting()
{
    HideShaders();
    ::Object::DestroyObject(mapper);
    ::Object::DestroyObject(shader);
    GetGraphicsCaps() = m_SavedCaps;
    SetGfxDevice(nullptr);
}

void RuntimeBuilderSetting::HideShaders()
{
    SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
}

void RuntimeBuilderSetting::RestoreShaders()
{
    SetManagerBySlot(ManagerContext::kScriptMapper, mapper);
}
} // namespace PennaroTest
