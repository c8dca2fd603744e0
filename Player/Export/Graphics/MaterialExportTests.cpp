// TrelmEngine.Shader, Material and MaterialPropertyBlock through their internal calls, on a
// built shader declaring "_Color", "_Glossiness" and "_MainTex".
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"

#include <gtest/gtest.h>

using ExportTest::RaisedBy;
using ScriptMaterial = TrelmEngine::Material;
using ScriptShader = TrelmEngine::Shader;
using TrelmEngine::MaterialPropertyBlock;

namespace
{
    // Native literals have to become script strings before they can be passed to the API.
    Tarnix::String* Text(const char* text) { return Tarnix::String::New(text); }

    // Builds a small shader by hand on a test device, so that materials can be created and passes
    // set without asset files. Objects recorded in m_Made are destroyed by the fixture.
    class MaterialExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // The device is installed before the pass context is created; TearDown takes them down
            // in the opposite order.
            SetGfxDevice(&m_Device);
            ShaderPassContext::CreateGlobal();
            m_Shader = CreateObjectFromCode<Shader>();
            SerializedShader& parsed = *m_Shader->GetParsedForm();
            parsed.m_Name = "Test/Script Material";
            // The order matters: the lines below address these properties by index, with _Color at
            // 0, _Glossiness at 1 and _MainTex at 2.
            for (const char* name : {"_Color", "_Glossiness", "_MainTex"})
                parsed.m_PropInfo.m_Props.emplace_back().m_Name = name;
            parsed.m_PropInfo.m_Props[0].m_Type = 0;
            parsed.m_PropInfo.m_Props[0].m_Flags = 16; // a gamma colour: stored as given
            // The 0.5 default is what a new material reports as its colour before anything is set.
            for (int i = 0; i < 4; ++i)
                parsed.m_PropInfo.m_Props[0].m_DefValue[i] = 0.5f;
            parsed.m_PropInfo.m_Props[1].m_Type = 2;
            parsed.m_PropInfo.m_Props[2].m_Type = 4;
            SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
            // 0x6 has bits 1 and 2 set, matching the two m_Programs entries that receive a
            // subprogram below.
            pass.m_ProgramMask = 0x6;
            pass.m_Programs[1].m_SubPrograms.emplace_back();
            pass.m_Programs[2].m_SubPrograms.emplace_back();
            // Comes last, because the shader is built from the parsed form filled in above.
            m_Shader->EnsureBuilt();
        }

        void TearDown() override
        {
            // The materials go before the shader they use.
            for (Object* object : m_Made)
                Object::DestroyObject(object);
            Object::DestroyObject(m_Shader);
            ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
            Fixture::TearDown();
        }

        // Wraps the native shader so that it can be passed to, or compared with, what the script
        // API returns.
        ScriptShader* ScriptShaderOf(Shader* shader) { return static_cast<ScriptShader*>(WrapperOf(shader)); }

        ScriptMaterial* NewMaterial()
        {
            ScriptMaterial* material = ScriptMaterial::New(ScriptShaderOf(m_Shader));
            // Recorded at once: the script object does not destroy its native material for the
            // test.
            m_Made.push_back(static_cast<Object*>(material->GetNativePointer()));
            return material;
        }

        // An unchecked cast, valid only while the native material is alive.
        static Material& Native(ScriptMaterial* material) { return *static_cast<Material*>(material->GetNativePointer()); }

        TrelmEngine::Texture* NewTexture()
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Made.push_back(texture);
            return static_cast<TrelmEngine::Texture*>(WrapperOf(texture));
        }

        ProgramTestDevice m_Device{GfxDeviceRenderer::kNull};
        Shader* m_Shader = nullptr;
        std::vector<Object*> m_Made;
    };
}

TEST_F(MaterialExportTests, PropertyIdsAreStableAndUnknownShadersAreNull)
{
    // The id's value is left open; what counts is that it is not -1 and that a second lookup
    // repeats it.
    const int32_t id = ScriptShader::PropertyToID(Text("_ScriptApiProperty"));
    EXPECT_NE(-1, id);
    EXPECT_EQ(id, ScriptShader::PropertyToID(Text("_ScriptApiProperty")));
    EXPECT_EQ(-1, ScriptShader::PropertyToID(nullptr));
    // A failed Find is an ordinary answer and must leave the log empty.
    TestLogCapture log;
    EXPECT_EQ(nullptr, ScriptShader::Find(Text("No/Such Shader")));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(MaterialExportTests, FindAnswersTheShaderTheScriptMapperListsUnderThatName)
{
    // The shader exists and is built, yet without a mapper in its slot Find has nowhere to look.
    EXPECT_EQ(nullptr, ScriptShader::Find(Text("Test/Script Material"))) << "no script mapper";
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    // The fixture destroys the mapper, so the test must only take it out of the manager slot.
    m_Made.push_back(mapper);
    // The mapper is given the shader's instance id, not a pointer.
    mapper->AddShader(m_Shader->GetInstanceID(), core::string("Test/Script Material"));
    SetManagerBySlot(ManagerContext::kScriptMapper, mapper);
    EXPECT_EQ(ScriptShaderOf(m_Shader), ScriptShader::Find(Text("Test/Script Material")));
    EXPECT_EQ(nullptr, ScriptShader::Find(Text("test/script material"))) << "names are exact";
    // Emptied before TearDown destroys the mapper; otherwise the slot would keep a pointer to a
    // dead object.
    SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
}

TEST_F(MaterialExportTests, CreationChecksItsArgumentAndCopiesTheSource)
{
    // The casts select the overload, since a bare nullptr would fit more than one. The parameter
    // name in the message shows which native check raised.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: shader", RaisedBy([] { ScriptMaterial::New(static_cast<ScriptShader*>(nullptr)); }));
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: source", RaisedBy([] { ScriptMaterial::New(static_cast<ScriptMaterial*>(nullptr)); }));

    ScriptMaterial* material = NewMaterial();
    EXPECT_STREQ("Test/Script Material", Native(material).GetName());
    EXPECT_EQ(ScriptShaderOf(m_Shader), material->GetShader());
    // Set before copying, so that the copy can be told apart from a new material with default
    // values.
    material->SetFloat(Text("_Glossiness"), 0.25f);
    ScriptMaterial* copy = ScriptMaterial::New(material);
    m_Made.push_back(static_cast<Object*>(copy->GetNativePointer()));
    // Different native objects with equal values: a real copy, not a second wrapper.
    EXPECT_NE(material->GetNativePointer(), copy->GetNativePointer());
    EXPECT_EQ(0.25f, copy->GetFloat(Text("_Glossiness")));
}

TEST_F(MaterialExportTests, ValuesTravelByIdWithTheirDefaultsAndMessages)
{
    ScriptMaterial* material = NewMaterial();
    // Nothing has been set yet, so this is the 0.5 default from SetUp.
    EXPECT_EQ(0.5f, material->GetColor().g);
    // There is no integer call in the binding table; the value 3 is stored as a float and read
    // back as 3.0.
    material->SetInt(Text("_Glossiness"), 3);
    EXPECT_EQ(3.0f, material->GetFloat(Text("_Glossiness")));
    const TrelmEngine::Vector4 vector{0.1f, 0.2f, 0.3f, 0.4f};
    material->SetVector(Text("_Color"), vector);
    EXPECT_TRUE(material->GetVector(Text("_Color")) == vector);

    // The two halves of the scale-and-offset vector are independent.
    material->SetMainTextureScale(TrelmEngine::Vector2{2.0f, 3.0f});
    // Written after the scale on purpose: if it overwrote the whole vector, the scale checks below
    // would fail.
    material->SetMainTextureOffset(TrelmEngine::Vector2{0.5f, 0.0f});
    EXPECT_EQ(2.0f, material->GetMainTextureScale().x);
    EXPECT_EQ(3.0f, material->GetMainTextureScale().y);
    EXPECT_EQ(0.5f, material->GetMainTextureOffset().x);

    // Started only now, so the count covers nothing but the reads of missing properties.
    TestLogCapture log;
    EXPECT_EQ(0.0f, material->GetFloat(Text("_Missing")));
    const TrelmEngine::Color color = material->GetColor(Text("_Missing"));
    EXPECT_EQ(0.0f, color.r + color.g + color.b + color.a);
    // A missing texture reads as unscaled and unshifted, scale 1 and offset 0, so the result is
    // still usable as a transform.
    EXPECT_EQ(1.0f, material->GetTextureScale(Text("_MissingTex")).x);
    EXPECT_EQ(0.0f, material->GetTextureOffset(Text("_MissingTex")).x);
    EXPECT_EQ(nullptr, material->GetTexture(Text("_MissingTex")));
    // One texture message for each of the three reads.
    ASSERT_EQ(5u, log.Count());
    EXPECT_EQ("Material doesn't have a float or range property '_Missing'", log.Messages()[0]);
    EXPECT_EQ("Material doesn't have a color property '_Missing'", log.Messages()[1]);
    for (size_t i = 2; i < 5; ++i)
        EXPECT_EQ("Material doesn't have a texture property '_MissingTex'", log.Messages()[i]);
}

TEST_F(MaterialExportTests, TexturesBindByObjectAndNullClears)
{
    ScriptMaterial* material = NewMaterial();
    TrelmEngine::Texture* texture = NewTexture();
    material->SetMainTexture(texture);
    // Compares script objects: the wrapper that went in has to come back, not a new one for the
    // same texture.
    EXPECT_EQ(texture, material->GetMainTexture());
    EXPECT_TRUE(Native(material).HasProperty(ScriptShader::PropertyToID(Text("_MainTex"))));
    // Null passes through the binding as a value, so the slot becomes empty and no exception is
    // raised.
    material->SetMainTexture(nullptr);
    EXPECT_EQ(nullptr, material->GetMainTexture());
}

TEST_F(MaterialExportTests, QueuePassesKeywordsAndCopiesFromNull)
{
    ScriptMaterial* material = NewMaterial();
    // Remembered because it is the value the material must fall back to twice below.
    const int32_t shaderQueue = material->GetRenderQueue();
    material->SetRenderQueue(3000);
    EXPECT_EQ(3000, material->GetRenderQueue());
    // -1 removes the custom queue.
    material->SetRenderQueue(-1);
    EXPECT_EQ(shaderQueue, material->GetRenderQueue());
    material->SetRenderQueue(3000);
    // Assigning a shader drops the custom queue as well, even when it is the shader already in
    // use: 3000 gives way to the shader's own value.
    material->SetShader(ScriptShaderOf(m_Shader));
    EXPECT_EQ(shaderQueue, material->GetRenderQueue());

    // SetUp made exactly one pass, so 0 is valid and the neighbours -1 and 1 test both ends of the
    // range.
    EXPECT_TRUE(material->SetPass(0));
    TestLogCapture log;
    EXPECT_FALSE(material->SetPass(-1));
    EXPECT_FALSE(material->SetPass(1));
    // Logs the third message and raises nothing.
    material->CopyPropertiesFromMaterial(nullptr);
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Trying to access pass -1, but material 'Test/Script Material' subshader (0) has only 1 valid passes.", log.Messages()[0]);
    EXPECT_EQ("Trying to access pass 1, but material 'Test/Script Material' subshader (0) has only 1 valid passes.", log.Messages()[1]);
    EXPECT_EQ("Trying to copy properties from null material.", log.Messages()[2]);

    // No keyword yet: the result is an array of length 0, not null, or this line could not read
    // its length.
    EXPECT_EQ(0, material->GetShaderKeywords()->GetLength());
    material->EnableKeyword(Text("SCRIPT_API_ON"));
    // The array is built afresh on each call, so it has to be fetched again after the keyword is
    // disabled.
    Tarnix::ArrayOf<Tarnix::String*>* keywords = material->GetShaderKeywords();
    ASSERT_EQ(1, keywords->GetLength());
    material->DisableKeyword(Text("SCRIPT_API_ON"));
    EXPECT_EQ(0, material->GetShaderKeywords()->GetLength());
}

TEST_F(MaterialExportTests, ADestroyedMaterialRaisesAndNothingIsLeftBound)
{
    ScriptMaterial* material = NewMaterial();
    // Destroys the native side only; the script object stays and must notice the loss.
    Object::DestroyObject(&Native(material));
    // The list still holds the dead material, and TearDown would destroy it a second time.
    m_Made.clear();
    // The first 31 characters are the type name, the colon and the space; the rest of the message
    // is not fixed here.
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { material->GetRenderQueue(); }).substr(0, 31));
}

TEST_F(MaterialExportTests, APropertyBlockChecksItsTextureAndIsFreedOnce)
{
    MaterialPropertyBlock* block = MaterialPropertyBlock::New();
    ASSERT_NE(nullptr, block->nativeBlock);
    // The refused call leaves the block intact, as the next line sets a real texture on it.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: value", RaisedBy([&] { block->SetTexture(Text("_MainTex"), nullptr); }));
    block->SetTexture(Text("_MainTex"), NewTexture());
    block->Dispose();
    EXPECT_EQ(nullptr, block->nativeBlock);
    // A second Dispose finds the pointer already null and must not release the sheet again.
    block->Dispose();
    // A valid texture is passed, so the refusal can only concern the disposed block itself.
    EXPECT_EQ(ExportTest::kSelfRefused, RaisedBy([&] { block->SetTexture(Text("_MainTex"), NewTexture()); }));
}
