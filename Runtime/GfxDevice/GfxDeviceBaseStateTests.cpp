/*
 * Checks the base device through RecordingGfxDevice, which notes the calls it receives and lets a
 * test read buffer contents and live object counts. The tests cover matrix conversion and state
 * copies, frame statistics, shared and linked buffers, and render surfaces. Expected numbers are
 * written out by hand instead of being computed with the code under test. Capabilities are global,
 * so a test that changes them holds a CapsScope, and the render target tests share a fixture that
 * creates two surfaces and checks that none is left.
 */
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Sixteen different values, so an element that is moved or changed by mistake shows up in a
    // comparison.
    Matrix4x4f Sequence()
    {
        Matrix4x4f m;
        for (int i = 0; i < 16; ++i)
            m.m_Data[i] = static_cast<float>(i + 1);
        return m;
    }

    // Restores the capabilities a test changes.
    struct CapsScope
    {
        // Copies the global capabilities on construction and writes them back on destruction. It
        // must be declared before the first change, and it also restores them when an ASSERT
        // leaves the test early.
        GraphicsCaps saved = GetGraphicsCaps();
        ~CapsScope() { GetGraphicsCaps() = saved; }
    };

    // Reads the element at an index counted in units of T, not bytes. The copy through memcpy
    // avoids alignment and aliasing trouble with the raw byte pointer.
    template<typename T>
    T ReadAt(const uint8_t* bytes, size_t index)
    {
        T value;
        std::memcpy(&value, bytes + index * sizeof(T), sizeof(T));
        return value;
    }
}

// The elements of the column-major matrix 1 ... 16 after the conversion, worked out by hand from
// the conversion's definition: row 1 is elements 1, 5, 9, 13; row 2 is 2, 6, 10, 14 (the depth
// row) and row 3 is 3, 7, 11, 15.
TEST(GfxDeviceTransformTests, DeviceProjectionForEveryDepthAndFlipCombination)
{
    CapsScope caps;
    struct Row { bool keep; bool reversed; bool flip; float expected[16]; };
    // For elements 3 and 4 the depth row gives 0.5 * 3 + 0.5 * 4 = 3.5, and reversed -1.5 + 2 =
    // 0.5. The reversed rows hold 0.5 in every column because each w element is exactly one larger
    // than the depth element. With keep set, the flip column makes no difference.
    const Row rows[] = {
        { true, false, false, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { true, false, true, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { true, true, false, { 1, 2, -3, 4, 5, 6, -7, 8, 9, 10, -11, 12, 13, 14, -15, 16 } },
        { true, true, true, { 1, 2, -3, 4, 5, 6, -7, 8, 9, 10, -11, 12, 13, 14, -15, 16 } },
        { false, false, false, { 1, 2, 3.5f, 4, 5, 6, 7.5f, 8, 9, 10, 11.5f, 12, 13, 14, 15.5f, 16 } },
        { false, false, true, { 1, -2, 3.5f, 4, 5, -6, 7.5f, 8, 9, -10, 11.5f, 12, 13, -14, 15.5f, 16 } },
        { false, true, false, { 1, 2, 0.5f, 4, 5, 6, 0.5f, 8, 9, 10, 0.5f, 12, 13, 14, 0.5f, 16 } },
        { false, true, true, { 1, -2, 0.5f, 4, 5, -6, 0.5f, 8, 9, -10, 0.5f, 12, 13, -14, 0.5f, 16 } },
    };
    RecordingGfxDevice device;
    for (const Row& row : rows)
    {
        // Reversed depth is read from the capabilities, while keep and flip are arguments, so only
        // this one is set globally.
        GetGraphicsCaps().usesReversedZ = row.reversed;
        // The conversion works in place, so each row needs a fresh matrix.
        Matrix4x4f m = Sequence();
        device.CalculateDeviceProjection(m, row.keep, row.flip);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(row.expected[i], m.m_Data[i]) << "keep " << row.keep << " reversed " << row.reversed << " flip " << row.flip << " element " << i;
    }
}

TEST(GfxDeviceTransformTests, InvertingTheProjectionTwiceFlipsOnceAndUninvertingRestoresItExactly)
{
    CapsScope caps;
    // With the depth range kept, the conversion in SetProjectionMatrix does not flip, so the sign
    // changes seen below come from SetInvertProjectionMatrix alone.
    GetGraphicsCaps().keepProjectionDepthRange = true;
    RecordingGfxDevice device;
    Matrix4x4f projection = Sequence();
    projection.m_Data[5] = 0.1f; // a value whose negation must come back bit for bit
    device.SetProjectionMatrix(projection);
    // A copy, not a reference: the getter returns the live matrix, which the next calls change.
    const Matrix4x4f before = device.GetDeviceProjectionMatrix();

    device.SetInvertProjectionMatrix(true);
    // The second call finds the state unchanged and must return early; a second negation would
    // bring the old signs back.
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& flipped = device.GetDeviceProjectionMatrix();
    EXPECT_EQ(-1.0f, device.GetBuiltinState().vectors[kBuiltinVectorProjectionParams].x);
    EXPECT_EQ(before.m_Data[1], flipped.m_Data[1]); // element 1 keeps its value
    for (int i : { 5, 9, 13 })
        EXPECT_EQ(-before.m_Data[i], flipped.m_Data[i]) << i;
    EXPECT_NE(0u, device.GetChangeMask() & 2u);

    device.SetInvertProjectionMatrix(false);
    // Compares bytes, which is stricter than comparing floats: 0 and -0 would count as different.
    EXPECT_EQ(0, std::memcmp(before.m_Data, device.GetDeviceProjectionMatrix().m_Data, sizeof(before.m_Data)));
    EXPECT_EQ(1.0f, device.GetBuiltinState().vectors[kBuiltinVectorProjectionParams].x);
}

TEST(GfxDeviceTransformTests, TheViewMatrixResetsTheWorldAndFeedsTheViewProjection)
{
    CapsScope caps;
    GetGraphicsCaps().keepProjectionDepthRange = true;
    RecordingGfxDevice device;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    // Set before the view on purpose, to show that SetViewMatrix throws it away.
    device.SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetScale(Vector3f(2, 2, 2));
    device.SetViewMatrix(view);
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_EQ(0, std::memcmp(identity.m_Data, device.GetWorldMatrix().m_Data, sizeof(identity.m_Data)));
    // The inverse of a scale by 2 has 1 / 2 = 0.5 on its diagonal.
    EXPECT_EQ(0.5f, device.GetBuiltinState().matrices[kBuiltinMatrixInverseView].m_Data[0]);

    Matrix4x4f projection;
    projection.SetScale(Vector3f(3, 3, 3));
    device.SetProjectionMatrix(projection);
    // Setting the projection does not refresh the product by itself. Afterwards its first element
    // is 3 * 2 = 6.
    device.UpdateViewProjectionMatrix();
    EXPECT_EQ(6.0f, device.GetBuiltinState().matrices[kBuiltinMatrixViewProjection].m_Data[0]);
    // Bit 1 from the view plus bit 2 from the projection.
    EXPECT_EQ(3u, device.GetChangeMask());

    // The world has to be set again, since the view reset it to identity.
    device.SetWorldMatrix(world);
    EXPECT_EQ(2.0f, device.GetWorldViewMatrix().m_Data[12]); // view x world: the translation doubled
    device.SetWorldMatrixAndType(world, 4);
    // Type 4 carries the culling bit, and the culling call comes after the world matrix is stored,
    // so it is the last one recorded.
    EXPECT_EQ("SetInvertCulling true", device.Calls().back());
}

TEST(GfxDeviceBuiltinStateTests, RestoringASavedStateChangesNothingAndCopiesBetweenDevices)
{
    RecordingGfxDevice device;
    // Both setters leave dirty flags behind, so the comparison below covers flags that are really
    // set.
    device.SetStereoEyeIndex(1);
    device.SetGlobalDepthBias(1.5f, 2.0f);
    GfxBuiltinState saved;
    device.SaveBuiltinState(saved);
    device.RestoreBuiltinState(saved);
    GfxBuiltinState again;
    device.SaveBuiltinState(again);
    // A restore that marked the state dirty by itself, or cleared the flags, would be caught here.
    EXPECT_EQ(saved.builtinDirty, again.builtinDirty);
    EXPECT_EQ(saved.deviceStateDirty, again.deviceStateDirty);
    EXPECT_EQ(1.0f, again.vectors[kBuiltinVectorStereoEyeIndex].x);

    RecordingGfxDevice other;
    // The last of the eight light positions, which guards the end of the constructor's loop. These
    // checks run before the copy because they are about a new device's defaults.
    EXPECT_EQ(1.0f, other.GetBuiltinState().vectors[kBuiltinVectorLightPosition0 + 7].x);
    EXPECT_EQ(3, other.GetBuiltinState().singlePassStereo);
    other.CopyBuiltinStateFrom(device);
    float factor = 0, units = 0;
    other.GetGlobalDepthBias(factor, units);
    EXPECT_EQ(1.5f, factor);
    EXPECT_EQ(2.0f, units);
    // The eye index was set only on the first device, so 1 shows that the whole state came across
    // and not just the depth bias.
    EXPECT_EQ(1, other.GetBuiltinState().stereoEyeIndex);
}

TEST(GfxDeviceStatsTests, ResetKeepsTheScreenBlockAndSaveRestoreRoundTrips)
{
    RecordingGfxDevice device;
    device.IncrementPassCount();
    device.IncrementPassCount();
    // The order matters: the two passes are saved, the reset clears them, and the restore brings
    // back 2.
    device.SaveDrawStats();
    device.ResetFrameStats();
    EXPECT_EQ(0u, device.GetFrameStats().passes);
    // The screen block is not a counter, so the reset has to leave it as it was.
    EXPECT_EQ(64u, device.GetFrameStats().screen.width);
    EXPECT_EQ(49152u, device.GetFrameStats().screen.bytes);
    device.RestoreDrawStats();
    EXPECT_EQ(2u, device.GetFrameStats().passes);

    device.BeginFrameStats();
    EXPECT_TRUE(device.IsStatsTiming());
    device.EndFrameStats();
    EXPECT_FALSE(device.IsStatsTiming());
    // Only a lower bound is checked, because the measured time can be so short that it comes out
    // as 0.
    EXPECT_GE(device.GetFrameStats().timeAccumulated, 0.0f);
}

TEST(GfxDeviceStatsTests, AResetKeepsTheDrawCallsAndBatchesItClearedAsTheLastFrames)
{
    RecordingGfxDevice device;
    device.CountProceduralDraw(3);
    device.CountProceduralDraw(3);
    // Set directly, so that batches and draw calls differ and a mix-up of the two would be
    // noticed.
    device.GetFrameStatsForUpdate().batches = 5;
    device.ResetFrameStats();
    EXPECT_EQ(0u, device.GetFrameStats().drawCalls);
    // Two draws were counted, so the reset moves 2 here and sets the running counter to 0.
    EXPECT_EQ(2u, device.GetFrameStats().lastFrameDrawCalls);
    EXPECT_EQ(5u, device.GetFrameStats().lastFrameBatches);
    // A frame that drew nothing is the next last frame.
    device.ResetFrameStats();
    EXPECT_EQ(0u, device.GetFrameStats().lastFrameDrawCalls);
    EXPECT_EQ(0u, device.GetFrameStats().lastFrameBatches);
}

TEST(GfxDeviceBufferTests, QuadIndexBuffers)
{
    CapsScope caps;
    RecordingGfxDevice device;
    // 16384 quads are the most that 16-bit indices reach: 4 * 16384 = 65536 vertices, numbered 0
    // to 65535.
    GfxBuffer* small = device.GetQuadIndexBuffer(16384);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(2u, small->GetStride());
    // 16384 quads * 6 indices * 2 bytes.
    EXPECT_EQ(196608u, small->GetSize());
    const uint8_t* bytes = device.GetBufferData(small);
    const uint16_t quad0[6] = { 0, 1, 2, 0, 2, 3 };
    // The last quad is number 16383, so its first vertex is 4 * 16383 = 65532.
    const uint16_t quadLast[6] = { 65532, 65533, 65534, 65532, 65534, 65535 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(quad0[i], ReadAt<uint16_t>(bytes, i));
        EXPECT_EQ(quadLast[i], ReadAt<uint16_t>(bytes, 16383 * 6 + i));
    }
    // A small request gets the same full-size buffer, so callers may ask for any count up to 16384
    // without a rebuild.
    EXPECT_EQ(small, device.GetQuadIndexBuffer(10)); // built once

    GetGraphicsCaps().has32BitIndexBuffer = false;
    // One quad more needs 32-bit indices, and without that capability there is no buffer at all.
    EXPECT_EQ(nullptr, device.GetQuadIndexBuffer(16385));
    GetGraphicsCaps().has32BitIndexBuffer = true;
    GfxBuffer* wide = device.GetQuadIndexBuffer(16385);
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(4u, wide->GetStride());
    EXPECT_EQ(16385u * 24u, wide->GetSize());
    // The first index of quad 16384 is 4 * 16384 = 65536, the first value that 16 bits cannot
    // hold.
    EXPECT_EQ(65536u, ReadAt<uint32_t>(device.GetBufferData(wide), 16384 * 6));
    // Growing deletes the previous 32-bit buffer, so the pointer in wide must not be used from
    // here on.
    GfxBuffer* wider = device.GetQuadIndexBuffer(20000);
    ASSERT_NE(nullptr, wider);
    EXPECT_EQ(20000u, device.GetQuad32Capacity());
    EXPECT_EQ(wider, device.GetQuadIndexBuffer(17000)); // a smaller request reuses it
    device.ReleaseSharedBuffers();
    EXPECT_EQ(0, device.GetLiveBufferCount());
    // The capacity has to fall to 0 together with the buffer, or a later request would be taken as
    // already covered.
    EXPECT_EQ(0u, device.GetQuad32Capacity());
}

TEST(GfxDeviceBufferTests, DefaultStreamsGrowToThePowerOfTwoOfTheVertexCount)
{
    CapsScope caps;
    RecordingGfxDevice device;
    int stride = 0;
    // A count of 0 is treated as 1, so the buffer holds one vertex of 28 bytes.
    GfxBuffer* one = device.GetDynamicBuffer(1, 0, &stride);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(28, stride);
    EXPECT_EQ(28u, one->GetSize());
    const float normalTangent[7] = { 0, 0, -1, 1, 0, 0, -1 };
    EXPECT_EQ(0, std::memcmp(normalTangent, device.GetBufferData(one), sizeof(normalTangent)));
    // 3 vertices round up to 4, and 4 * 28 = 112 bytes. The 28-byte buffer is too small, so it is
    // replaced and one is not valid any more.
    GfxBuffer* four = device.GetDynamicBuffer(1, 3, &stride);
    ASSERT_NE(nullptr, four);
    EXPECT_EQ(112u, four->GetSize());
    // Looks at the last vertex, to show that the fill reaches the end of the rounded size and not
    // only the three vertices asked for.
    EXPECT_EQ(0, std::memcmp(normalTangent, device.GetBufferData(four) + 3 * 28, sizeof(normalTangent)));
    EXPECT_EQ(1, device.Count("DeleteBuffer")); // the one-vertex buffer went

    GfxBuffer* colours = device.GetDynamicBuffer(0, 1, &stride);
    ASSERT_NE(nullptr, colours);
    EXPECT_EQ(20, stride);
    const uint8_t expected[20] = { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0 };
    EXPECT_EQ(0, std::memcmp(expected, device.GetBufferData(colours), sizeof(expected)));

    GetGraphicsCaps().disableDefaultVertexStreams = true;
    // The stream already exists, yet the capability is checked first, so the call still returns
    // null and sets the stride to 0.
    EXPECT_EQ(nullptr, device.GetDynamicBuffer(0, 1, &stride));
    EXPECT_EQ(0, stride);
}

// The power of two of these counts times the stride passes 32 bits: the size would wrap to a
// small allocation that the fill then overruns.
TEST(GfxDeviceBufferTests, DefaultStreamsRefuseCountsWhoseBytesPassThirtyTwoBits)
{
    CapsScope caps;
    RecordingGfxDevice device;
    int stride = -1;
    // Rounds up to 2^29 vertices, and 20 bytes each make far more than 32 bits can count.
    EXPECT_EQ(nullptr, device.GetDynamicBuffer(0, (1 << 28) + 1, &stride));
    EXPECT_EQ(0, stride);
    // The largest int rounds up to 2^31, the highest power of two a uint32_t can hold.
    EXPECT_EQ(nullptr, device.GetDynamicBuffer(1, 0x7FFFFFFF, &stride));
    EXPECT_EQ(0, device.GetLiveBufferCount());
}

TEST(GfxDeviceBufferTests, TheBufferListLinksAtTheFrontAndUnlinksOnce)
{
    RecordingGfxDevice device;
    GfxBufferDesc desc;
    desc.size = 16;
    GfxBuffer* a = device.CreateBuffer(desc);
    GfxBuffer* b = device.CreateBuffer(desc);
    // CreateBuffer has already linked it, so the call below is a relink.
    EXPECT_TRUE(device.IsBufferLinked(a));
    device.LinkBuffer(a); // relinking moves it, never twice in the list
    device.UnlinkBuffer(a);
    EXPECT_FALSE(device.IsBufferLinked(a));
    // Unlinking twice must do nothing the second time and must leave b in the list.
    device.UnlinkBuffer(a);
    EXPECT_TRUE(device.IsBufferLinked(b));
    device.DeleteBuffer(a);
    device.DeleteBuffer(b);
    EXPECT_EQ(0, device.GetLiveBufferCount());
}

TEST(GfxDeviceBufferTests, RangeUpdatesCopyEveryRegionInsideTheMappedRange)
{
    RecordingGfxDevice device;
    GfxBufferDesc desc;
    desc.size = 16;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    const uint8_t first[2] = { 1, 2 };
    const uint8_t second[3] = { 7, 8, 9 };
    const uint8_t outside[4] = { 5, 5, 5, 5 };
    // The mapped range is bytes 4 to 12, so 8 bytes long. The first region lands at 4, the second
    // at 4 + 5 = 9 and ends exactly at the limit. The third would run from 6 to 10, past 8, and is
    // skipped as a whole.
    const GfxBufferRegion regions[] = { { 0, 2, first }, { 5, 3, second }, { 6, 4, outside } };
    device.UpdateBufferRanges(buffer, regions, 3, 4, 12, 0);
    const uint8_t expected[16] = { 0, 0, 0, 0, 1, 2, 0, 0, 0, 7, 8, 9, 0, 0, 0, 0 };
    EXPECT_EQ(0, std::memcmp(expected, device.GetBufferData(buffer), 16));
    // One mapping serves all regions, and a skipped region does not stop it from being closed.
    EXPECT_EQ(1, device.Count("EndBufferWrite"));
    device.DeleteBuffer(buffer);
}

namespace
{
    // Gives each test a device with one colour and one depth surface of 64 x 32. A test that
    // creates further surfaces must release them itself, or the count in TearDown fails.
    struct RenderTargetTests : ::testing::Test
    {
        RecordingGfxDevice device;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;

        void SetUp() override
        {
            color = device.CreateRenderSurfaceColor(12, 64, 32, 1, 1, 2, 0, 0);
            depth = device.CreateRenderSurfaceDepth(13, 64, 32, 1, 1, 2, 0, 0);
        }
        void TearDown() override
        {
            // Takes the address of the pointer because a release also sets it to null.
            device.ReleaseRenderSurfaceData(&color);
            device.ReleaseRenderSurfaceData(&depth);
            EXPECT_EQ(0, device.GetLiveSurfaceCount());
        }
    };
}

TEST_F(RenderTargetTests, WrongKindsAndTooManyColoursAreRefusedWithoutAnyChange)
{
    RenderTargetSetup good;
    good.color[0] = color;
    good.colorCount = 1;
    good.depth = depth;
    // Values other than those in the refused setups, so a partly applied setup would show.
    good.cubeFace = 3;
    good.mipLevel = 2;
    good.slice = 1;
    device.SetRenderTargets(good);
    EXPECT_EQ(color, device.GetActiveRenderColorSurface(0));
    EXPECT_EQ(64, device.GetActiveRenderTargetWidth());
    EXPECT_EQ(32, device.GetActiveRenderTargetHeight());
    // Forgets the successful call above, so the count of SetRenderTargetsImpl below starts from 0.
    device.ClearCalls();

    struct Row { RenderSurfaceBase* color; RenderSurfaceBase* depth; uint32_t count; const char* message; };
    // Each row breaks one rule: a depth surface as colour, a colour surface as depth, and nine
    // colour targets where eight are allowed.
    const Row rows[] = {
        { depth, depth, 1, "SetRenderTargets: Cannot set a depth surface as a color render target" },
        { color, color, 1, "SetRenderTargets: Cannot set a color surface as a depth render target" },
        { color, depth, 9, "SetRenderTargets: Cannot set 9 color render targets (at most 8)" },
    };
    for (const Row& row : rows)
    {
        RenderTargetSetup setup;
        for (RenderSurfaceBase*& slot : setup.color)
            slot = row.color;
        setup.colorCount = row.count;
        setup.depth = row.depth;
        setup.cubeFace = 5;
        // Created anew for each row, so exactly one message is expected each time.
        TestLogCapture log;
        device.SetRenderTargets(setup);
        ASSERT_EQ(1u, log.Count()) << row.message;
        EXPECT_EQ(row.message, log.Messages()[0]);
        // The face and mip level still come from the good setup, which means the check runs before
        // any state is written.
        EXPECT_EQ(3, device.GetBuiltinState().cubeFace);
        EXPECT_EQ(2, device.GetBuiltinState().mipLevel);
        EXPECT_EQ(color, device.GetActiveRenderColorSurface(0));
        EXPECT_EQ(0, device.Count("SetRenderTargetsImpl"));
    }
}

// A surface copied from a template is counted live until released; the device's own back
// buffers, before any display gives it others, are never released by the targets' release.
TEST_F(RenderTargetTests, TemplateSurfacesAreCountedAndOwnBackBuffersKept)
{
    RenderSurfaceBase* copy = device.CreateRenderSurfaceFromTemplate(15, *color);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(15u, copy->textureID);
    // The fixture's two surfaces plus the copy.
    EXPECT_EQ(3, device.GetLiveSurfaceCount());
    device.ReleaseRenderSurfaceData(&copy);
    EXPECT_EQ(2, device.GetLiveSurfaceCount());

    RecordingGfxDevice fresh;
    RenderSurfaceBase* back = fresh.GetBackBufferColorSurface();
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(back->backBuffer);
    fresh.ReleaseRenderSurfaceData(&back);
    // The release leaves the pointer alone too: it is neither nulled nor changed.
    EXPECT_EQ(fresh.GetBackBufferColorSurface(), back);
}

TEST_F(RenderTargetTests, SurfacesTakeTheirArgumentsAndMemorylessOnesNeitherLoadNorStore)
{
    EXPECT_EQ(12u, color->textureID);
    EXPECT_EQ(64, color->scaledWidth);
    EXPECT_EQ(2, color->state);
    EXPECT_TRUE(color->colorSurface);
    EXPECT_FALSE(depth->colorSurface);

    RenderSurfaceBase* memoryless = device.CreateRenderSurfaceColor(14, 256, 64, 1, 1, 2, 0, kSurfaceMemoryless | kSurfaceCreateMipmap);
    ASSERT_NE(nullptr, memoryless);
    uint16_t requests = 0;
    // Compares the two bytes starting at loadAction in one go.
    std::memcpy(&requests, &memoryless->loadAction, 2);
    EXPECT_EQ(770, requests);
    // 256 is 2^8, and the full chain down to 1 has 8 + 1 = 9 levels; the larger side decides.
    EXPECT_EQ(9, memoryless->mipCount); // 256 wide: log2 + 1
    device.ReleaseRenderSurfaceData(&memoryless);
    EXPECT_EQ(nullptr, memoryless);

    // Back-buffer records are never released here.
    RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    // Copies the surfaces' values into the device's own records. The pointer fetched before stays
    // the same and now shows a width of 64.
    device.SetBackBufferSurfaces(color, depth);
    EXPECT_TRUE(back->backBuffer);
    EXPECT_EQ(64, back->width);
    device.ReleaseRenderSurfaceData(&back);
    EXPECT_EQ(device.GetBackBufferColorSurface(), back);

    // Only back buffers are flipped: the new y is the surface height minus the old y and the
    // rectangle's height. The ordinary colour surface below keeps y = 4.
    RectInt rect = GfxDevice::FlipRectForSurface(back, RectInt{ 0, 4, 10, 8 });
    EXPECT_EQ(20, rect.y); // 32 - 4 - 8
    EXPECT_EQ(8, rect.height);
    EXPECT_EQ(4, GfxDevice::FlipRectForSurface(color, RectInt{ 0, 4, 10, 8 }).y);
}
