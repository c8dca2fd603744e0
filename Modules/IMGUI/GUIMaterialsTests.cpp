// The GUI materials: made from their hidden shaders on first request (none without the shader),
// kept, made again once destroyed or forgotten, the sRGB switch set by the colour space; and the
// clip texture they sample, made once with its transparent ring and published to the shaders.
#include "Modules/IMGUI/GUIMaterials.h"

#include "Modules/IMGUI/IMGUITestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <vector>

namespace GUIMaterialsTest
{
// Read by the hook below, so a test changes the colour space by assigning here: 1 is the linear
// run of these tests and 0 the gamma one.
int s_ColorSpace = 0;
ColorSpace ActiveColorSpace() { return static_cast<ColorSpace>(s_ColorSpace); }

class GUIMaterialsTests : public IMGUIFixture
{
protected:
    // The caps are copied before maxTextureSize is overwritten, because TearDown writes the whole
    // record back. The mapper goes into its manager slot last; until AddShader registers a name
    // with it, the hidden shaders are not found.
    void SetUp() override
    {
        IMGUIFixture::SetUp();
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&m_Device);
        ShaderPassContext::CreateGlobal();
        s_ColorSpace = 0;
        SetTextureFormatHooks({ &ActiveColorSpace });
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        // Asking for a kind makes its material if the shader is registered, so the loop may create
        // one merely to destroy it. It runs before the shaders in m_Made are destroyed.
        for (GUIMaterialKind kind : {kGUIBlitMaterial, kGUIBlendMaterial, kGUITextMaterial, kGUIRoundedRectMaterial})
            if (Material* material = GetGUIMaterial(kind))
                Object::DestroyObject(material);
        for (Object* object : m_Made)
            Object::DestroyObject(object);
        // Destroyed after each test, so the next request makes the texture again under that test's
        // own global pass context.
        Object::DestroyObject(GetGUIClipTexture());
        SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
        Object::DestroyObject(m_Mapper);
        SetTextureFormatHooks({});
        ShaderPassContext::DestroyGlobal();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_Caps;
        IMGUIFixture::TearDown();
    }

    // Builds the smallest shader these tests need, one subshader with one pass, and registers it
    // under the name by which the material code looks it up. The shader goes into m_Made at once,
    // so TearDown destroys it and callers must not.
    Shader* AddShader(const char* name)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Made.push_back(shader);
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = name;
        SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
        // 0x6 is binary 110: bits 1 and 2 stand for the two program slots filled below.
        pass.m_ProgramMask = 0x6;
        pass.m_Programs[1].m_SubPrograms.emplace_back();
        pass.m_Programs[2].m_SubPrograms.emplace_back();
        shader->EnsureBuilt();
        m_Mapper->AddShader(shader->GetInstanceID(), core::string(name));
        return shader;
    }

    GraphicsCaps m_Caps;
    ProgramTestDevice m_Device{GfxDeviceRenderer::kNull};
    ScriptMapper* m_Mapper = nullptr;
    // Objects that TearDown destroys: the shaders from AddShader, and a material that
    // GetGUIMaterial no longer returns.
    std::vector<Object*> m_Made;
};
} // namespace GUIMaterialsTest

using namespace GUIMaterialsTest;

// No shader is registered here, so the material request must give null, while the clip texture
// needs no shader and must still appear.
TEST_F(GUIMaterialsTests, WithoutItsShaderAKindHasNoMaterialButTheClipTextureIsMade)
{
    EXPECT_EQ(nullptr, GetGUIMaterial(kGUIBlendMaterial));
    Texture2D* clip = GetGUIClipTexture();
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(clip, GetGUIClipTexture()) << "made once";
    EXPECT_STREQ("TrelmGUIClip", clip->GetName());
    EXPECT_EQ(16, clip->GetDataWidth());
    EXPECT_EQ(16, clip->GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, clip->GetTextureFormat());
    EXPECT_EQ(TextureSettings::kFilterPoint, clip->GetSettings().m_FilterMode);
    EXPECT_EQ(TextureSettings::kWrapClamp, clip->GetSettings().m_WrapU);
    EXPECT_EQ(TextureSettings::kWrapClamp, clip->GetSettings().m_WrapV);

    const SharedTextureData* store = clip->GetSharedTextureData();
    ASSERT_NE(nullptr, store);
    // 16 x 16 texels of one byte each take 256 bytes; the check keeps the indexing below inside
    // the store.
    ASSERT_GE(store->GetDataSize(), 256u);
    const uint8_t* texels = store->GetData();
    // The expected value is 0 where x or y is 0 or 15, and 255 elsewhere: (15, 9) lies on the
    // ring, (14, 14) just inside it.
    const struct
    {
        int x, y;
        uint8_t value;
    } samples[] = {{0, 0, 0}, {7, 0, 0}, {15, 9, 0}, {4, 15, 0}, {0, 8, 0}, {1, 1, 255}, {14, 14, 255}, {8, 1, 255}, {7, 7, 255}};
    // Rows are 16 bytes apart, so (15, 9) is read at 9 * 16 + 15 = 159.
    for (const auto& sample : samples)
        EXPECT_EQ(sample.value, texels[sample.y * 16 + sample.x]) << sample.x << ", " << sample.y;

    const ShaderPropertySheet& globals = GetDefaultPassContext().m_Properties;
    const int32_t offset = globals.FindPropertyOffset(GetPropertyId("_GUIClipTexture"), kShaderPropTexture);
    ASSERT_NE(-1, offset) << "published to the shaders";
    EXPECT_EQ(clip->GetTextureID(), globals.GetTextureValue(offset)->textureID);
}

TEST_F(GUIMaterialsTests, EachKindTakesItsHiddenShaderAndTheSRGBSwitchFollowsTheColourSpace)
{
    // The text row expects the switch property to be absent, not merely 0, so its value is not
    // read.
    const struct
    {
        GUIMaterialKind kind;
        const char* shader;
        bool manualSRGB;
    } rows[] = {
        {kGUIBlitMaterial, "Hidden/Internal-GUITextureBlit", true},
        {kGUIBlendMaterial, "Hidden/Internal-GUITextureClip", true},
        {kGUITextMaterial, "Hidden/Internal-GUITextureClipText", false},
        {kGUIRoundedRectMaterial, "Hidden/Internal-GUIRoundedRect", true},
    };
    const int32_t switchID = GetPropertyId("_ManualTex2SRGB");
    s_ColorSpace = 1;
    for (const auto& row : rows)
    {
        Shader* shader = AddShader(row.shader);
        Material* material = GetGUIMaterial(row.kind);
        ASSERT_NE(nullptr, material) << row.shader;
        EXPECT_EQ(shader, material->GetShader()) << row.shader;
        EXPECT_EQ(61u, material->GetHideFlags()) << row.shader;
        EXPECT_EQ(material, GetGUIMaterial(row.kind)) << "kept: " << row.shader;
        EXPECT_EQ(row.manualSRGB, material->HasProperty(switchID)) << row.shader;
        if (row.manualSRGB)
        {
            EXPECT_EQ(1.0f, material->GetFloat(switchID)) << "linear: " << row.shader;
        }
    }

    Material* blend = GetGUIMaterial(kGUIBlendMaterial);
    // The identifier is copied while the material still exists. Identifiers are compared instead
    // of pointers because a new object may get the address of the destroyed one.
    const int32_t destroyedID = blend->GetInstanceID();
    Object::DestroyObject(blend);
    Material* again = GetGUIMaterial(kGUIBlendMaterial);
    ASSERT_NE(nullptr, again);
    EXPECT_NE(destroyedID, again->GetInstanceID()) << "a destroyed material is made again";

    // Forgotten (the module unloads): the next request makes a new one, now in gamma.
    Material* blit = GetGUIMaterial(kGUIBlitMaterial);
    // Once forgotten, this material can't be reached through GetGUIMaterial, so m_Made takes it
    // over first. It stays alive until TearDown, which makes the pointer comparison below
    // meaningful.
    m_Made.push_back(blit);
    ForgetGUIMaterials();
    s_ColorSpace = 0;
    Material* fresh = GetGUIMaterial(kGUIBlitMaterial);
    ASSERT_NE(nullptr, fresh);
    EXPECT_NE(blit, fresh);
    EXPECT_EQ(0.0f, fresh->GetFloat(switchID));
}
