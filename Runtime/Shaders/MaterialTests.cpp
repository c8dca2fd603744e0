/*
 * Exercises a material made from a small hand-built shader, on a test device that counts its
 * calls. The fixture fills in a parsed shader form, builds it and creates the material, so each
 * test starts from the shader's defaults. The tests follow values through three places: the saved
 * properties that are stored, the shared data that renderers hold, and the hashes computed from
 * it. The rest cover keywords and tags, applying a pass, copies made for a renderer, and the kept
 * materials, which also need a script mapper and the global callbacks.
 */
#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // A built shader declaring "_Color" (colour), "_Cull" (float, read by its pass's culling) and
    // "_MainTex".
    struct MaterialTests : ::testing::Test
    {
        // The parsed form must be complete before EnsureBuilt, and the shader built before
        // CreateMaterial, because the material takes its defaults from the built shader.
        MaterialTests()
        {
            SetGfxDevice(&device);
            ShaderPassContext::CreateGlobal();
            shader = CreateObjectFromCode<Shader>();
            SerializedShader& parsed = *shader->GetParsedForm();
            parsed.m_Name = "Test/Material";
            for (const char* name : {"_Color", "_Cull", "_MainTex"})
            {
                SerializedProperty& property = parsed.m_PropInfo.m_Props.emplace_back();
                property.m_Name = name;
            }
            // The indices follow the name list above: 0 is "_Color", 1 is "_Cull" and 2 is
            // "_MainTex". The types set here are 0 for the colour, 2 for the float and 4 for the
            // texture.
            parsed.m_PropInfo.m_Props[0].m_Type = 0;
            parsed.m_PropInfo.m_Props[0].m_Flags = 16; // a gamma colour: stored as given
            for (int i = 0; i < 4; ++i)
                parsed.m_PropInfo.m_Props[0].m_DefValue[i] = 0.5f;
            parsed.m_PropInfo.m_Props[1].m_Type = 2;
            parsed.m_PropInfo.m_Props[1].m_DefValue[0] = 2.0f;
            parsed.m_PropInfo.m_Props[2].m_Type = 4;
            SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
            // Naming a property here makes the culling come from the material's value instead of a
            // constant, which is what lets a change of "_Cull" alter the state hash.
            pass.m_State.culling.name.Init("_Cull");
            // 0x6 has bits 1 and 2 set, matching the two program slots that are given one empty
            // subprogram each below.
            pass.m_ProgramMask = 0x6;
            pass.m_Programs[1].m_SubPrograms.emplace_back();
            pass.m_Programs[2].m_SubPrograms.emplace_back();
            shader->EnsureBuilt();
            material = Material::CreateMaterial(*shader, 0);
        }
        // Takes things down in the reverse order of the constructor. The global device pointer is
        // cleared last, while the device member it points to still exists, since members are
        // destroyed after this body.
        ~MaterialTests() override
        {
            Object::DestroyObject(material);
            Object::DestroyObject(shader);
            ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
        }

        // The built form of the one pass, available because the constructor ran EnsureBuilt.
        ShaderPass& Pass() { return *shader->GetShaderImpl()->subShaders[0]->passes[0]; }

        ProgramTestDevice device{GfxDeviceRenderer::kNull};
        Shader* shader = nullptr;
        Material* material = nullptr;
    };

    TEST_F(MaterialTests, ANewMaterialTakesTheShadersDefaults)
    {
        EXPECT_STREQ("Test/Material", material->GetName());
        EXPECT_EQ(2.0f, material->GetFloat(GetPropertyId("_Cull")));
        EXPECT_EQ(0.5f, material->GetVectorProperty(GetPropertyId("_Color")).y);
        EXPECT_EQ(1u, material->GetSavedProperties().m_Floats.size());
        EXPECT_EQ(1u, material->GetSavedProperties().m_Colors.size());
        EXPECT_EQ(1u, material->GetSavedProperties().m_TexEnvs.size());
        // With no custom queue set, the shader's queue is used. A custom queue of 0 is a real
        // value and overrides it; the unset value is -1.
        EXPECT_EQ(2000, material->GetActualRenderQueue());
        material->SetCustomRenderQueue(0);
        EXPECT_EQ(0, material->GetActualRenderQueue());
        EXPECT_EQ(1, material->GetPassCount());
    }

    // A float the shader doesn't declare goes into the built properties but not into the saved
    // ones. It can therefore be read back until BuildProperties makes the sheet again from what is
    // saved.
    TEST_F(MaterialTests, AnUndeclaredFloatIsNotSavedAndAMissingTextureIsReported)
    {
        const int32_t undeclared = GetPropertyId("_Undeclared");
        material->SetFloat(undeclared, 3.0f);
        EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(undeclared));
        EXPECT_EQ(3.0f, material->GetFloat(undeclared));
        material->BuildProperties();
        // Capturing starts after the rebuild, so the two messages counted below come from the two
        // reads that follow, in that order.
        TestLogCapture log;
        EXPECT_EQ(0.0f, material->GetFloat(undeclared)); // gone with the rebuild
        EXPECT_EQ(0, material->GetTexture(GetPropertyId("_NoTexture")).GetInstanceID());
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("Material doesn't have a float or range property '_Undeclared'", log.Messages()[0]);
        EXPECT_EQ("Material doesn't have a texture property '_NoTexture'", log.Messages()[1]);
        EXPECT_EQ(material->GetInstanceID(), log.InstanceIDs()[1]);
    }

    // Shared data is copied on write: while someone else holds a reference, a setter gives the
    // material fresh data and leaves the held block untouched. Here the holder still sees 2 while
    // the material reads 1.
    TEST_F(MaterialTests, AHolderOfTheSharedDataKeepsTheOldValue)
    {
        const int32_t cull = GetPropertyId("_Cull");
        // Acquiring adds a reference, which the Release at the end of the test gives back.
        SharedMaterialData* held = material->AcquireSharedMaterialData();
        material->SetFloat(cull, 1.0f);
        EXPECT_EQ(2.0f, held->m_Properties.GetFloat(held->m_Properties.FindEntry(cull, kShaderPropFloat)));
        EXPECT_EQ(1.0f, material->GetFloat(cull));
        EXPECT_NE(held, material->GetSharedMaterialData());
        EXPECT_EQ(1.0f, material->GetSavedProperties().m_Floats[cull]);
        SharedObject::Release(held);
    }

    // Setting a property that the pass state reads makes the hashes stale. TryAcquire then returns
    // null instead of computing them, while Acquire brings them up to date, after which TryAcquire
    // succeeds again.
    TEST_F(MaterialTests, StateValuesDirtyTheHashesUntilTheNextAcquisition)
    {
        EXPECT_TRUE(material->IsSharedMaterialDataReady());
        const uint32_t before = material->GetSharedMaterialData()->m_StateKeyHash;
        material->SetFloat(GetPropertyId("_Cull"), 1.0f);
        EXPECT_EQ(nullptr, material->TryAcquireSharedMaterialData());
        SharedMaterialData* data = material->AcquireSharedMaterialData();
        EXPECT_NE(before, data->m_StateKeyHash);
        SharedObject::Release(data);
        data = material->TryAcquireSharedMaterialData();
        ASSERT_NE(nullptr, data);
        SharedObject::Release(data);
        // Each distinct key has its state entry: culling 1 for this one.
        EXPECT_EQ(CullMode::Front, Pass().state.FindCacheEntry(int32_t(material->GetSharedMaterialData()->m_StateKeyHash))->raster.cullMode);
    }

    // Enabling a keyword also makes the shared data unready. SetShader resets the custom queue to
    // -1 and drops the tags even when given the shader already in use, but the keywords survive
    // it.
    TEST_F(MaterialTests, KeywordsTagsAndTheShaderChange)
    {
        material->EnableKeyword("MAT_KEY");
        EXPECT_TRUE(material->IsKeywordEnabled("MAT_KEY"));
        EXPECT_EQ("MAT_KEY", std::string(material->GetShaderKeywordString().c_str()));
        EXPECT_EQ(nullptr, material->TryAcquireSharedMaterialData());
        material->SetTag("RenderType", "Opaque");
        EXPECT_EQ(ShaderTags::FindTagID("Opaque"), material->GetTagID(kTagRenderType));
        material->SetCustomRenderQueue(3000);
        material->SetShader(shader);
        EXPECT_EQ(-1, material->GetCustomRenderQueue());
        // A tag id of 0 means the tag has no value.
        EXPECT_EQ(0, material->GetTagID(kTagRenderType));
        EXPECT_TRUE(material->IsKeywordEnabled("MAT_KEY"));
    }

    // The material's keywords are merged into the context while the pass is applied and taken out
    // again before returning, so a context that began empty ends empty.
    TEST_F(MaterialTests, ApplyingAPassAddsTheMaterialKeywordsForTheCallOnly)
    {
        ShaderPassContext& context = GetDefaultPassContext();
        material->EnableKeyword("MAT_KEY");
        device.ClearCalls();
        material->SetPassWithShader(0, context, 0);
        EXPECT_TRUE(context.m_Keywords.IsEmpty());
        EXPECT_EQ(1, device.Count("SetShadersThreadable"));
        // The shader has one pass, so index 1 is out of range and gives -1.
        EXPECT_EQ(-1, material->SetPassWithShader(1, context, 0));
    }

    // The second argument identifies the owner. A copy already belonging to owner 77 is returned
    // as it is for 77, but asking for 78 makes a copy of the copy, hence the doubled suffix. The
    // names differ while the hashes agree, so the name is not part of the content hash.
    TEST_F(MaterialTests, ARenderersCopyIsMadeOnceAndHashesAsItsSource)
    {
        Material* copy = Material::GetInstantiatedMaterial(*material, 77);
        EXPECT_NE(material, copy);
        EXPECT_EQ(copy, Material::GetInstantiatedMaterial(*copy, 77));
        EXPECT_STREQ("Test/Material (Instance)", copy->GetName());
        EXPECT_EQ(material->ComputeContentHash(), copy->ComputeContentHash());
        Material* again = Material::GetInstantiatedMaterial(*copy, 78);
        EXPECT_STREQ("Test/Material (Instance) (Instance)", again->GetName());
        // A texture whose "_ST" was never made reads as identity; an offset changes the hash.
        EXPECT_EQ(1.0f, copy->GetTextureScaleAndOffset(GetPropertyId("_MainTex")).x);
        // Scale is held in x and y and offset in z and w, so an offset of 0.25 along x is read
        // back from z.
        copy->SetTextureOffset(GetPropertyId("_MainTex"), Vector2f(0.25f, 0));
        EXPECT_EQ(0.25f, copy->GetTextureScaleAndOffset(GetPropertyId("_MainTex")).z);
        EXPECT_NE(material->ComputeContentHash(), copy->ComputeContentHash());
        Object::DestroyObject(again);
        Object::DestroyObject(copy);
    }

    // Both copies hash alike until a scale and offset is written to one. The scale given is the
    // identity, so the offset of 0.5 is what makes the difference.
    TEST_F(MaterialTests, CopiesShareTheContentHashUntilOneChanges)
    {
        Material* copy = Material::CreateMaterialCopy(*material, 0);
        EXPECT_EQ(material->ComputeContentHash(), copy->ComputeContentHash());
        copy->SetTextureScaleAndOffset(GetPropertyId("_MainTex"), Vector2f(1, 1), Vector2f(0.5f, 0));
        EXPECT_NE(material->ComputeContentHash(), copy->ComputeContentHash());
        Object::DestroyObject(copy);
    }

    TEST_F(MaterialTests, KeptMaterialsTakeTheirShaderByNameAndAreMadeAgainWhenDestroyed)
    {
        // The getters look shaders up through the script mapper manager, so one is installed that
        // knows just "Standard". The slot is emptied before the mapper is destroyed so that it
        // doesn't keep pointing at it.
        ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
        mapper->AddShader(shader->GetInstanceID(), core::string("Standard"));
        SetManagerBySlot(ManagerContext::kScriptMapper, mapper);

        Material* builtin = Material::GetBuiltinDefaultMaterial();
        ASSERT_NE(nullptr, builtin);
        EXPECT_EQ(shader, builtin->GetShader());
        EXPECT_EQ(61u, builtin->GetHideFlags());
        EXPECT_EQ(builtin, Material::GetBuiltinDefaultMaterial());
        // Neither "Hidden/Internal-StencilWrite" nor an error shader is there.
        EXPECT_EQ(nullptr, Material::GetStencilWriteMaterial());

        // The id is read before the object goes away. Ids are compared instead of pointers because
        // a new material may be placed at the old address.
        const int32_t first = builtin->GetInstanceID();
        Object::DestroyObject(builtin);
        Material* again = Material::GetBuiltinDefaultMaterial();
        ASSERT_NE(nullptr, again);
        EXPECT_NE(first, again->GetInstanceID());
        Object::DestroyObject(again);
        SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
        Object::DestroyObject(mapper);
    }

    // The test registers nothing itself, so it relies on CreateFallbackMaterial having been
    // registered with the callback beforehand, and on no fallback being alive yet.
    TEST_F(MaterialTests, TheFallbackMaterialIsMadeWhenTheEngineGraphicsStart)
    {
        EXPECT_EQ(nullptr, Material::GetFallbackMaterial());
        GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
        Material* fallback = Material::GetFallbackMaterial();
        ASSERT_NE(nullptr, fallback);
        EXPECT_EQ(0, fallback->GetShaderPPtr().GetInstanceID());
        EXPECT_EQ(61u, fallback->GetHideFlags());
        // Destroying it makes the stored reference resolve to null, and the getter doesn't make
        // another.
        Object::DestroyObject(fallback);
        EXPECT_EQ(nullptr, Material::GetFallbackMaterial());
    }
}
