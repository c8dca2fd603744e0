#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include "Runtime/BaseClasses/GameManagerLoading.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/BuiltinShaderMapper.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/GlobalGameManagersWriter.h"
#include "Tools/DataBuilder/DefaultSkinTextures.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    class DefaultResourcesWriterTests : public PersistentFileTest
    {
    protected:
        void WriteResources()
        {
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(BuildDefaultResources(m_Scratch.Path().c_str(), bytes));
            m_Scratch.Write(kDefaultResourcesFileName, std::string(bytes.begin(), bytes.end()));
            m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / kDefaultResourcesFileName).c_str());
        }
    };
}

// The built-in resource table finds the builder's error and clear shaders under their names and
// identifiers.
TEST_F(DefaultResourcesWriterTests, TheBuiltinTableLoadsTheErrorAndClearShaders)
{
    WriteResources();
    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    TestLogCapture log;
    Shader* shader = dynamic_cast<Shader*>(table.GetResource(Shader::GetTypeStatic(), "Internal-ErrorShader.shader"));
    ASSERT_NE(nullptr, shader);
    EXPECT_STREQ("Internal-ErrorShader.shader", shader->GetName());
    Shader* clear = dynamic_cast<Shader*>(table.GetResource(Shader::GetTypeStatic(), "Internal-Clear.shader"));
    ASSERT_NE(nullptr, clear);
    EXPECT_STREQ("Internal-Clear.shader", clear->GetName());
    ExpectNothingLogged(log);
    table.DestroyAllLoaded();
}

// The GPU skinning and blend-shape compute shaders, found by name: their kernels' code for
// renderer 11 at the levels of ES 3.1 and ES 3.2 (without a device, none is made).
TEST_F(DefaultResourcesWriterTests, TheTableFindsTheBuiltinComputeShaders)
{
    WriteResources();
    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    TestLogCapture log;
    const std::pair<const char*, size_t> expected[] = {{"Internal-Skinning.compute", 16}, {"Internal-BlendShape.compute", 3}};
    for (const auto& [name, kernels] : expected)
    {
        ComputeShader* shader = dynamic_cast<ComputeShader*>(table.GetResource(ComputeShader::GetTypeStatic(), name));
        ASSERT_NE(nullptr, shader) << name;
        EXPECT_STREQ(name, shader->GetName());
        ASSERT_GE(shader->GetVariants().size(), 2u);
        for (int i = 0; i < 2; ++i)
        {
            const ComputeShaderVariant& variant = shader->GetVariants()[size_t(i)];
            EXPECT_EQ(11, variant.targetRenderer);
            EXPECT_EQ(i == 0 ? 3 : 5, variant.targetLevel);
            EXPECT_FALSE(variant.resourcesResolved);
            ASSERT_EQ(kernels, variant.kernels.size());
            EXPECT_EQ(0, std::string(variant.kernels[0].code.begin(), variant.kernels[0].code.end()).rfind("#version 310 es\n", 0));
        }
    }
    ExpectNothingLogged(log);
    table.DestroyAllLoaded();
}

// The spot lights' default cookie, which the render settings fall back on.
TEST_F(DefaultResourcesWriterTests, TheTableFindsTheSoftSpotCookie)
{
    WriteResources();
    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    TestLogCapture log;
    Texture2D* cookie = dynamic_cast<Texture2D*>(table.GetResource(Texture2D::GetTypeStatic(), "Soft.psd"));
    ASSERT_NE(nullptr, cookie);
    ASSERT_EQ(32, cookie->GetDataWidth());
    EXPECT_EQ(32, cookie->GetDataHeight());
    EXPECT_EQ(4, cookie->GetTextureFormat());
    ExpectNothingLogged(log);
    table.DestroyAllLoaded();
}

// The GUI's shaders under the identifiers the global managers' script mapper refers to, and the
// skin's textures under the table's names, each a one-texel frame around its face.
TEST_F(DefaultResourcesWriterTests, TheGUIShadersAndSkinTexturesLoadWhereTheirReferencesPoint)
{
    WriteResources();
    TestLogCapture log;
    for (const BuiltinNamedShader& entry : kBuiltinGUIShaders)
    {
        const int32_t id = m_Manager.GetInstanceIDFromPathAndLocalID("library/trelm default resources", entry.localIdentifier);
        Shader* shader = dynamic_cast<Shader*>(Object::LoadFromPersistentManager(id));
        ASSERT_NE(nullptr, shader) << entry.shaderName;
        EXPECT_STREQ(entry.shaderName, shader->GetShaderName()) << entry.localIdentifier;
        Object::DestroyObject(shader);
    }
    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    for (const DefaultSkinTextures::SkinTexture* skin : DefaultSkinTextures::kTextures)
    {
        Texture2D* texture = dynamic_cast<Texture2D*>(table.GetResource(Texture2D::GetTypeStatic(), skin->name));
        ASSERT_NE(nullptr, texture) << skin->name;
        EXPECT_EQ(skin->size, texture->GetDataWidth());
        EXPECT_EQ(skin->size, texture->GetDataHeight());
    }
    ExpectNothingLogged(log);
    table.DestroyAllLoaded();
}

// The global managers' script mapper as the player's data writer stores it, loaded as the player
// loads it: every shader it names comes from the built-in resources under that name, the GUI's
// hidden ones, "Unlit/Texture", which scripts ask for by name, the canvases' defaults and the blits'.
TEST_F(DefaultResourcesWriterTests, TheStoredScriptMapperFindsTheBuiltinShadersByName)
{
    WriteResources();
    {
        DataFolderWriter folder(m_Scratch.Path().c_str());
        BuiltinShaderMapper shaders;
        ASSERT_TRUE(shaders.PlaceIn(folder));
        GlobalGameManagersWriter managers(m_Scratch.Path().c_str());
        ASSERT_TRUE(managers.SetManager(ManagerContext::kScriptMapper, shaders.GetMapper()));
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(managers.Write(bytes, &folder.GetPlacement()));
        m_Scratch.Write("globalgamemanagers", std::string(bytes.begin(), bytes.end()));
    }
    TestLogCapture log;
    auto* mapper = dynamic_cast<ScriptMapper*>(LoadManagerFromFile((m_Scratch / "globalgamemanagers").c_str(), ManagerContext::kScriptMapper));
    ASSERT_NE(nullptr, mapper);
    std::vector<Shader*> found;
    for (const char* name : {"Unlit/Texture", "Hidden/Internal-GUITextureBlit", "Hidden/Internal-GUITextureClip",
                             "Hidden/Internal-GUITextureClipText", "Hidden/Internal-GUIRoundedRect", "UI/Default", "UI/DefaultETC1", "Hidden/BlitCopy",
                             "Hidden/ConvertTexture", "Hidden/LineColours", "Standard", "Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/UV1sAsPositions"})
    {
        Shader* shader = mapper->FindShader(core::string(name));
        ASSERT_NE(nullptr, shader) << name;
        EXPECT_STREQ(name, shader->GetShaderName());
        found.push_back(shader);
    }
    ExpectNothingLogged(log);
    for (Shader* shader : found)
        Object::DestroyObject(shader);
    Object::DestroyObject(mapper);
}
