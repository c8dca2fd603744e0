/*
 * Checks BuildBatcherLayouts on a small hand-made runtime form. The fixture builds the form with a
 * test device in place; the tests add parameters to its two variants, run the build, then read the
 * status, the variants' slots and the shared layout. Stage 1 is walked before stage 2, so it is
 * known which variant sets a value first and which one then breaks the rule.
 */
#include "Runtime/Shaders/ShaderBatcherLayout.h"

#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // A runtime form of one sub-shader with one pass whose vertex and fragment programs have one
    // variant each; the tests fill the variants' parameters.
    struct BatcherTests : ::testing::Test
    {
        BatcherTests()
        {
            SetGfxDevice(&device);
            ShaderPass* pass = TRELM_NEW(ShaderPass, kMemShader)(kPassNormal);
            for (int slot : {1, 2})
            {
                variants[slot] = MakeVariant({});
                ShaderStageProgram* program = TRELM_NEW(ShaderStageProgram, kMemShader)(kMemShader, 1, slot);
                program->AddVariant(variants[slot]);
                pass->state.InstallStageProgram(slot, program);
                // Gives back the reference from creation; the pass state holds its own.
                program->Release();
            }
            SubShader* subShader = TRELM_NEW(SubShader, kMemShader)();
            subShader->passes.push_back(pass);
            impl.subShaders.push_back(subShader);
            // The one property the form starts with. A buffer member of this name is checked
            // against its float kind.
            impl.defaultProperties.SetFloat(GetPropertyId("_BatchFloat"), 0, 1.0f);
        }
        // Runs before the members are destroyed, so the form goes while no device is set. The
        // device object itself is declared before impl and so outlives it.
        ~BatcherTests() override { SetGfxDevice(nullptr); }

        int32_t Status() const { return impl.subShaders[0]->batcherStatus; }

        ProgramTestDevice device{GfxDeviceRenderer::kNull};
        ShaderImpl impl;
        // Indexed by stage, so element 0 stays null. The programs hold the variants; these
        // pointers are only for the tests to reach them.
        ShaderSubProgram* variants[3] = {};
        ShaderBatcherLayout layout;
    };

    // Variants without parameters break no rule, and the size keeps its -1.
    TEST_F(BatcherTests, APlainSubShaderPassesAndNoMaterialBufferLeavesTheSizeUnset)
    {
        EXPECT_TRUE(BuildBatcherLayouts(&impl, layout, "S", 0));
        EXPECT_EQ(kBatcherReady, Status());
        EXPECT_TRUE(layout.batcherReady);
        EXPECT_EQ(-1, layout.materialBufferSize);
        EXPECT_FALSE(BuildBatcherLayouts(nullptr, layout, "S", 0));
    }

    // Stage 1 sets the size to 64, and the 80 bytes of stage 2 then differ from it.
    TEST_F(BatcherTests, MaterialBuffersOfTwoSizesGiveCode15)
    {
        variants[1]->GetParameters().AddConstantBuffer("TrelmPerMaterial", 64, 0);
        variants[2]->GetParameters().AddConstantBuffer("TrelmPerMaterial", 80, 0);
        BuildBatcherLayouts(&impl, layout, "S", 0);
        EXPECT_EQ(kBatcherMaterialSizesDiffer, Status());
        EXPECT_EQ(64, layout.materialBufferSize);
        EXPECT_FALSE(layout.batcherReady);
    }

    TEST_F(BatcherTests, AVectorMemberOverAFloatPropertyGivesCode16)
    {
        GpuProgramParameters& params = variants[1]->GetParameters();
        const int cb = params.AddConstantBuffer("TrelmPerMaterial", 16, 0);
        params.AddVectorParam("_BatchFloat", 0, 0, 0, 4, cb, -1, nullptr);
        BuildBatcherLayouts(&impl, layout, "S", 0);
        EXPECT_EQ(kBatcherMaterialKindDiffers, Status());
        // The member is recorded even though it fails, because the kind check comes after it is
        // added.
        ASSERT_EQ(1u, layout.materialBuffer.size());
        EXPECT_EQ(1, layout.materialBuffer[0].kind);
    }

    TEST_F(BatcherTests, BuiltinTexturesFromTwoStagesGiveCode12)
    {
        variants[1]->GetParameters().AddTextureParam("trelm_Lightmap", 0, 0, false, 2, nullptr);
        variants[2]->GetParameters().AddTextureParam("trelm_Lightmap", 1, 1, false, 2, nullptr);
        BuildBatcherLayouts(&impl, layout, "S", 0);
        EXPECT_EQ(kBatcherBuiltinTexturesTwoStages, Status());
        // Slot 2 is the one of "trelm_Lightmap". The fragment variant's unit is recorded although
        // its stage is the one that breaks the rule.
        EXPECT_EQ(1, variants[2]->builtinTextures[2].unit);
    }

    TEST_F(BatcherTests, InstancingBuffersAreRecordedPerVariantAndJoinedForTheShader)
    {
        for (int slot : {1, 2})
        {
            GpuProgramParameters& params = variants[slot]->GetParameters();
            const int cb = params.AddConstantBuffer("TrelmInstancing_PerDraw0", 4096, 3 + slot);
            const int structure = params.AddStructParam(cb, "trelm_Builtins0Array", 0, 32, 128, nullptr);
            params.AddMatrixParam("trelm_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, structure, nullptr);
            // Both variants have the object-to-world matrix (1). The first adds world-to-object
            // (2) and the second the previous matrix (4), which gives the masks 3 and 5 below and
            // 7 for the shader.
            params.AddMatrixParam(slot == 1 ? "trelm_WorldToObjectArray" : "trelm_PreviousMatrixArray", slot == 1 ? 64 : 128, 0, 0, 4, 4, cb, structure, nullptr);
        }
        // Comes after the instancing buffer, to check that a buffer of no instancing kind leaves
        // the variant's slot 5 and mask 5 alone.
        variants[2]->GetParameters().AddConstantBuffer("TrelmOther", 16, 9);
        BuildBatcherLayouts(&impl, layout, "S", 0);
        EXPECT_EQ(4, variants[1]->instancingBufferSlot);
        EXPECT_EQ(3, variants[1]->instancingKindMask);
        EXPECT_EQ(128, variants[1]->instanceStructureSize);
        EXPECT_EQ(5, variants[2]->instancingBufferSlot);
        EXPECT_EQ(5, variants[2]->instancingKindMask);
        EXPECT_EQ(7, layout.perDrawBufferKinds);

        // A second build starts afresh.
        BuildBatcherLayouts(&impl, layout, "S", 0);
        EXPECT_EQ(7, layout.perDrawBufferKinds);
        EXPECT_EQ(4, variants[1]->instancingBufferSlot);
    }

    TEST_F(BatcherTests, MoreThan64MaterialTexturesStopAtTheTableAndWarnOnce)
    {
        ShaderTexturePropertyName name;
        for (int i = 0; i < 70; ++i)
        {
            const std::string texture = "_BatchTex" + std::to_string(i);
            name.name = GetPropertyId(texture.c_str());
            // Without a property of this name the build would skip the texture.
            impl.defaultProperties.GetOrAddTextureProperty(name);
            variants[1]->GetParameters().AddTextureParam(texture.c_str(), i, i, false, 2, nullptr);
            variants[2]->GetParameters().AddTextureParam(texture.c_str(), i, i, false, 2, nullptr);
        }
        TestLogCapture log;
        BuildBatcherLayouts(&impl, layout, "Test/ManyTextures", 7);
        // Textures 0 to 63 fill the table and 64 to 69 find no room. The second variant finds the
        // first 64 by name and adds no rows, and all the failed bindings together give one
        // warning.
        EXPECT_EQ(kShaderMaterialTextureTableSize, layout.textureCount);
        EXPECT_EQ(kShaderMaxMaterialTextures, variants[1]->materialTextureCount);
        EXPECT_EQ(kBatcherTooManyTextures, Status());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Shader 'Test/ManyTextures' binds more than 64 material textures; the batcher will not draw it.", log.Messages()[0]);
        EXPECT_EQ(7, log.InstanceIDs()[0]);
    }
}
