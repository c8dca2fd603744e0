// The builder's instancing variants: what their records say of the instancing buffer against
// what the host's driver (Mesa's llvmpipe) reflects from their text, the pass flag the shader
// writer sets, and the texts the variant cannot be made from.
#include "Tools/DataBuilder/InstancingVariant.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
    // Returns the first variant whose keywords include the instancing one, or null when the pass
    // has none. The pointer leads into the pass's own vector, so it holds only while that
    // description lives and its variants are not resized.
    const ShaderVariantDescription* InstancingVariantOf(const ShaderPassDescription& pass)
    {
        for (const ShaderVariantDescription& variant : pass.variants)
            if (std::find(variant.keywords.begin(), variant.keywords.end(), "INSTANCING_ON") != variant.keywords.end())
                return &variant;
        return nullptr;
    }

    // Adds nothing to the fixture; the derived name gives these tests a suite of their own, with
    // m_Device still coming from GLESDeviceFixture.
    class InstancingVariantGLESTests : public GLESDeviceFixture
    {
    };
}

// The records are what a device without reflection reads: they must say what the driver finds.
TEST_F(InstancingVariantGLESTests, TheRecordsDescribeTheBlockTheDriverReflects)
{
    // Without a device there is no driver to compare with, so the test ends here and counts as
    // passed.
    if (m_Device == nullptr)
        return;
    ASSERT_NE(0, GetGraphicsCaps().instancingSupport);
    const ShaderDescription descriptions[] = { DescribeVertexColorShader(), DescribeTransparentVertexColorShader(), DescribeUnlitTextureShader() };
    for (const ShaderDescription& description : descriptions)
    {
        SCOPED_TRACE(description.name.c_str());
        ShaderAssetRecord asset;
        // Building the asset sets the pass flag checked next; the variant and its records are then
        // read from the description itself, not from the asset.
        ASSERT_TRUE(BuildShaderAsset(description, asset));
        EXPECT_TRUE(asset.parsed.m_SubShaders[0].m_Passes[0].m_HasInstancingVariant);
        const ShaderVariantDescription* variant = InstancingVariantOf(description.subShaders[0].passes[0]);
        ASSERT_NE(nullptr, variant);
        // The counts are asserted, not just expected, because the lines after them index element
        // 0.
        ASSERT_EQ(1u, variant->constantBuffers.size());
        const ConstantBuffer& record = variant->constantBuffers[0];
        ASSERT_EQ(1u, record.m_StructParams.size());
        const StructParameter& recordStruct = record.m_StructParams[0];

        // Capture starts before the program is created, so an error logged during creation reaches
        // the check below.
        TestLogCapture log;
        GpuProgramCreation creation;
        GpuProgram* program = m_Device->CreateGpuProgram(4, variant->code.c_str(), variant->code.size(), creation);
        ASSERT_NE(nullptr, program);
        EXPECT_TRUE(static_cast<GlslGpuProgramGLES*>(program)->HasProgram());
        // The streamed front() is evaluated only when the check fails, and then the list has at
        // least one entry.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        const GpuProgramParameters& params = *creation.parameters.Get();
        ASSERT_EQ(1u, params.GetConstantBuffers().size());
        const GpuConstantBuffer& buffer = params.GetConstantBuffers()[0];
        // The records hold names as strings and the driver's side holds property ids, so record
        // names pass through GetPropertyId before comparison.
        EXPECT_EQ(GetPropertyId(record.m_Name.c_str()), buffer.nameID);
        EXPECT_TRUE(buffer.isInstancingBuffer);
        EXPECT_EQ(record.m_Size, buffer.size);
        ASSERT_EQ(1u, buffer.structs.size());
        const GpuStructParameter& reflected = buffer.structs[0];
        EXPECT_EQ(GetPropertyId(recordStruct.m_Name.c_str()), reflected.nameID);
        EXPECT_EQ(recordStruct.m_Index, reflected.index);
        EXPECT_EQ(recordStruct.m_ArraySize, reflected.arraySize);
        EXPECT_EQ(recordStruct.m_StructSize, reflected.stride);
        // Matrix and vector members merge into one set of name id and index pairs, since the
        // reflected struct keeps a single member list. Sets ignore order, so the two sides may
        // list members differently, but a member at another index still fails.
        std::set<std::pair<int32_t, int32_t>> recordMembers, reflectedMembers;
        for (const MatrixParameter& member : recordStruct.m_MatrixMembers)
            recordMembers.insert({ GetPropertyId(member.m_Name.c_str()), member.m_Index });
        for (const VectorParameter& member : recordStruct.m_VectorMembers)
            recordMembers.insert({ GetPropertyId(member.m_Name.c_str()), member.m_Index });
        for (const GpuStructMember& member : reflected.members)
            reflectedMembers.insert({ member.nameID, member.index });
        EXPECT_EQ(recordMembers, reflectedMembers);

        // The loose values: the plain variant's, less those the block took, and the base instance.
        std::set<int32_t> recordLoose, reflectedLoose;
        for (const VectorParameter& vector : variant->vectors)
            recordLoose.insert(GetPropertyId(vector.m_Name.c_str()));
        for (const MatrixParameter& matrix : variant->matrices)
            recordLoose.insert(GetPropertyId(matrix.m_Name.c_str()));
        for (const GpuValueParameter& value : params.GetValues())
            reflectedLoose.insert(value.nameID);
        // The object's matrix is no loose built-in any more: each instance has its own.
        EXPECT_LT(params.GetBuiltin(kGpuBuiltinObjectToWorld).index, 0);
        EXPECT_EQ(recordLoose, reflectedLoose);
        // Equal sets would also pass if both sides lacked the base instance, so its presence is
        // checked on its own.
        EXPECT_EQ(1u, recordLoose.count(GetPropertyId("trelm_BaseInstanceID")));
        m_Device->DeleteGpuProgram(program);
    }

    // The opposite case: the sprite shader's asset builds too, but its pass must not carry the
    // flag.
    ShaderAssetRecord sprites;
    ASSERT_TRUE(BuildShaderAsset(DescribeSpriteShader(), sprites));
    EXPECT_FALSE(sprites.parsed.m_SubShaders[0].m_Passes[0].m_HasInstancingVariant);
}

// Needs no device, since the variant is made from text alone.
TEST(InstancingVariantTests, TextsWithoutWhatTheBlockReplacesAreRefused)
{
    const ShaderVariantDescription plain = DescribeUnlitTextureShader().subShaders[0].passes[0].variants[0];
    ShaderVariantDescription withoutMatrix = plain;
    const std::string code = plain.code.c_str();
    const std::string line = "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n";
    // Joins the text before the declaration to the text after it, so the missing matrix line is
    // the only difference from the plain variant. The searched line must match the shader's text
    // exactly, newline included.
    withoutMatrix.code = (code.substr(0, code.find(line)) + code.substr(code.find(line) + line.size())).c_str();
    struct Row
    {
        const ShaderVariantDescription* plain;
        std::vector<std::string> values;
        const char* error;
    };
    const Row rows[] = {
        { &withoutMatrix, {}, "the vertex stage does not declare the object-to-world matrix" },
        { &plain, { "_Tint" }, "no stage declares the float4 value _Tint" },
        // A sampler is not a float4 value.
        { &plain, { "_MainTex" }, "no stage declares the float4 value _MainTex" },
    };
    for (const Row& row : rows)
    {
        // Fresh for each row, so a message left by one refusal cannot satisfy the next.
        ShaderVariantDescription variant;
        std::string error;
        EXPECT_FALSE(MakeInstancingVariant(*row.plain, row.values, variant, error));
        EXPECT_EQ(row.error, error);
    }
}
