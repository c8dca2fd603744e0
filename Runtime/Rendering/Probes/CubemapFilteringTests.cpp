// The reflection probes' cube-map filtering without the data's hidden shaders, and the closing
// pass's roughness remap; the per-draw probe pair on the recording device.
#include "Runtime/Rendering/Probes/CubemapFiltering.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Probes/ReflectionProbeDrawState.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceBuiltinState.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

// The expected level is not the mip number: mip 2 of a 128-texel source samples 3.984, and mips 6
// and 7 both sample 7. The table holds three decimals, hence the tolerance of 0.001, and a failure
// prints the width and mip of the row that broke.
TEST(CubemapFilteringTests, TheClosingPassSamplesTheRoughnessLevelOfEachMip)
{
    const struct { int width; int mip; float level; } cases[] = {
        { 128, 1, 2.063f }, { 128, 2, 3.984f }, { 128, 3, 5.072f }, { 128, 4, 5.851f }, { 128, 5, 6.414f }, { 128, 6, 7.0f }, { 128, 7, 7.0f },
        // F below 1 walks k below 0; F above 512 keeps k = 8.
        { 16, 1, -0.937f }, { 1024, 4, 9.703f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.level, ComputeClosingPassLevel(c.width, c.mip), 0.001f) << c.width << " mip " << c.mip;
}

class CubemapFilteringDeviceTests : public RenderTestFixture
{
};

// The fixture's device has no hidden shaders, so each entry point must report failure through its
// return value before it draws. The cube stands in for source, partner and destination at once,
// which does no harm as no pass is reached.
TEST_F(CubemapFilteringDeviceTests, WithoutTheHiddenShadersNothingIsDrawn)
{
    RenderTexture& cube = *CreateObjectFromCode<RenderTexture>();
    m_ObjectIDs.push_back(cube.GetInstanceID());
    cube.SetDimension(kRTDimensionCube);
    cube.SetWidth(16);
    cube.SetHeight(16);
    m_Device.ClearCalls();
    EXPECT_FALSE(BlendCubemap(&cube, &cube, &cube, 1.5f));
    // Face mask 63 is binary 111111, all six faces. This call gives -1 for the missing shader and
    // the next one gives the same value for its null source.
    EXPECT_EQ(-1, ConvolveCubemap(&cube, &cube, 1, 63, 1, 1, false));
    EXPECT_EQ(-1, ConvolveCubemap(nullptr, &cube, 1, 63, 1, 1, false));
    EXPECT_EQ(0, m_Device.Count("ImmediateBegin"));
    // A capture of one mip is not convolved.
    ReflectionProbeRenderData record;
    ReflectionProbeRenderData::Init(record);
    record.capture = PPtr<RenderTexture>(&cube);
    record.scratch = PPtr<RenderTexture>(&cube);
    // Returning 0 instead of -1 shows that the mip count is checked before the shaders are looked
    // for. The record's free flag stays as it was, since convolving does not claim the record.
    EXPECT_EQ(0, ConvolveReflectionProbe(record, 1, 63, 1, 1, false));
    EXPECT_TRUE(record.free);
}

TEST_F(CubemapFilteringDeviceTests, ThePerDrawPairBindsTheDevicesCubeMapsOnlyWhenItChanges)
{
    int slot0 = -1, slot1 = -1;
    ASSERT_TRUE(FindBuiltinTextureParam("trelm_SpecCube0", &slot0));
    ASSERT_TRUE(FindBuiltinTextureParam("trelm_SpecCube1", &slot1));
    // Texture 5 is bound up front so that the end of the first block can show that the device's
    // earlier binding comes back. Its dimension, 4, is also what the state must use when it binds
    // texture 11.
    m_Device.SetBuiltinTexture(slot0, 5, 4);
    const int hdr = BuiltinVectorParamIndex("trelm_SpecCube0_HDR");
    const int boxMin = BuiltinVectorParamIndex("trelm_SpecCube0_BoxMin");
    ReflectionProbeSample sample;
    sample.slots[0].texture = 11;
    sample.slots[0].center = Vector3f(1.0f, 0.0f, 0.0f);
    sample.slots[0].extents = Vector3f(1.0f, 2.0f, 3.0f);
    sample.slots[0].hdrDecodeValues = Vector4f(2.0f, 1.0f, 0.0f, 0.0f);
    sample.slots[1].texture = 12;
    sample.blend = 0.25f;
    {
        // The inner block ends the lifetime of the batcher and the state, which is what the check
        // on texture 5 after it depends on.
        RenderNodeBatcher batcher(m_Device, m_Queue, false, false, true);
        ReflectionProbeDrawState state(batcher);
        EXPECT_TRUE(state.Differs(sample));
        state.Set(sample);
        EXPECT_FALSE(state.Differs(sample));
        EXPECT_EQ(11, m_Device.GetBuiltinState().textures[slot0].textureID);
        EXPECT_EQ(4, m_Device.GetBuiltinState().textures[slot0].dimension);
        EXPECT_EQ(12, m_Device.GetBuiltinState().textures[slot1].textureID);
        EXPECT_EQ(Vector4f(2.0f, 1.0f, 0.0f, 0.0f), m_Device.GetBuiltinState().vectors[hdr]);
        // The blend rides in the first box's w.
        EXPECT_EQ(Vector4f(0.0f, -2.0f, -3.0f, 0.25f), m_Device.GetBuiltinState().vectors[boxMin]);
    }
    // The loop's pair does not outlive it.
    EXPECT_EQ(5, m_Device.GetBuiltinState().textures[slot0].textureID);

    // A fixed record (the snapshot's default) passed again differs only while another pair
    // was set after it.
    ReflectionProbeSample fixed = sample;
    fixed.slots[0].texture = 21;
    {
        RenderNodeBatcher batcher(m_Device, m_Queue, false, false, true);
        ReflectionProbeDrawState state(batcher, &fixed);
        // Handing the fixed record to the constructor does not bind it, so the first comparison
        // must still report a difference or the draw would run with the device's old cube maps.
        EXPECT_TRUE(state.Differs(fixed));
        state.Set(fixed);
        EXPECT_FALSE(state.Differs(fixed));
        EXPECT_EQ(21, m_Device.GetBuiltinState().textures[slot0].textureID);
        state.Set(sample);
        EXPECT_TRUE(state.Differs(fixed));
        EXPECT_EQ(11, m_Device.GetBuiltinState().textures[slot0].textureID);
        state.Set(fixed);
        EXPECT_EQ(21, m_Device.GetBuiltinState().textures[slot0].textureID);
        // The copy has another address, so a shortcut that compares pointers cannot answer here
        // and the contents have to be compared.
        const ReflectionProbeSample same = fixed;
        EXPECT_FALSE(state.Differs(same)) << "equal bytes at another address";
    }
}
