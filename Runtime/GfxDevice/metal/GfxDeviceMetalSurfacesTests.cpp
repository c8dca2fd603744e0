/*
 * Exercises the Metal device's render surfaces: pixel formats, sample counts and resolve textures,
 * labels, dynamic scaling, discard flags and shared memory. Color and Depth create surfaces
 * through the device and record them in the fixture, whose TearDown releases what is left before
 * the device goes. A test that releases a surface itself must therefore take it out of that list.
 * Some tests also change state beyond their surfaces, such as the graphics caps, the current
 * device or the registry's scale, and put it back.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/DynamicScaleRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <vector>

namespace
{
    // The surface flag for sRGB: table rows that set it expect an _sRGB pixel format.
    constexpr uint32_t kSRGB = 0x4;

    class GfxDeviceMetalSurfacesTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
        }
        void TearDown() override
        {
            // Taken by reference because ReleaseRenderSurfaceData wants the address of the handle.
            for (RenderSurfaceBase*& surface : surfaces)
                device->ReleaseRenderSurfaceData(&surface);
            // The registry test makes this device the current one. It is unset before the base
            // fixture tears the device down, so that no global pointer to it remains.
            if (IsGfxDeviceValid() && &GetGfxDevice() == device)
                SetGfxDevice(nullptr);
            MetalDeviceTestFixture::TearDown();
        }
        RenderSurfaceMetal& Color(uint32_t format, int width, int height, int samples, uint32_t flags, TextureID id = TextureID(0))
        {
            surfaces.push_back(device->CreateRenderSurfaceColor(id, width, height, samples, 1, 2, int(format), flags));
            // The reference is to the surface record, not to the vector's slot, so it stays good
            // when later calls make the vector grow.
            return *static_cast<RenderSurfaceMetal*>(surfaces.back());
        }
        RenderSurfaceMetal& Depth(int depthFormat, int width, int height, int samples, uint32_t flags = 0, TextureID id = TextureID(0))
        {
            surfaces.push_back(device->CreateRenderSurfaceDepth(id, width, height, samples, 1, 2, depthFormat, flags));
            return *static_cast<RenderSurfaceMetal*>(surfaces.back());
        }

        // The handles TearDown still has to release.
        std::vector<RenderSurfaceBase*> surfaces;
    };
}

TEST_F(GfxDeviceMetalSurfacesTest, ColorSurfacesFormatsSamplesAndResolveTextures)
{
    struct Case
    {
        uint32_t format;
        uint32_t flags;
        int samples;
        MTLPixelFormat pixelFormat;
        NSUInteger textureSamples;
        MTLStorageMode resolveStorage; // of the resolve texture; shared: none expected
        MTLStorageMode storage;
    };
    // A three-channel format gets a four-channel one, since Metal has no 24-bit RGB format, and
    // RGBA8 is stored as BGRA8. In the memoryless row the samples exist only during the pass, so
    // the resolve texture needs real storage and is private.
    const Case cases[] = {
        {kFormatRGB8_UNorm, kSRGB, 4, MTLPixelFormatRGBA8Unorm_sRGB, 4, MTLStorageModeShared, MTLStorageModeShared},
        {kFormatRGBA8_UNorm, 0, 1, MTLPixelFormatBGRA8Unorm, 1, MTLStorageModeShared, MTLStorageModeShared},
        {kFormatRGBA8_UNorm, kSRGB, 1, MTLPixelFormatBGRA8Unorm_sRGB, 1, MTLStorageModeShared, MTLStorageModeShared},
        {kFormatRGBA8_UNorm, 0, 3, MTLPixelFormatBGRA8Unorm, 4, MTLStorageModeShared, MTLStorageModeShared}, // 3 is not offered
        {kFormatRGBA8_UNorm, 0, 8, MTLPixelFormatBGRA8Unorm, 4, MTLStorageModeShared, MTLStorageModeShared}, // held to 4
        {kFormatRGBA8_UNorm, kSurfaceMemoryless, 4, MTLPixelFormatBGRA8Unorm, 4, MTLStorageModePrivate, MTLStorageModeMemoryless},
    };
    for (const Case& c : cases)
    {
        const RenderSurfaceMetal& s = Color(c.format, 16, 8, c.samples, c.flags);
        ASSERT_NE(nullptr, s.texture) << c.format << " " << c.samples;
        EXPECT_EQ(c.pixelFormat, s.texture->pixelFormat()) << c.format;
        EXPECT_EQ(c.textureSamples, s.texture->sampleCount()) << c.samples;
        // The record must show the count in use, not the one asked for: the row asking for 3 ends
        // with 4 in both places.
        EXPECT_EQ(int(c.textureSamples), s.samples);
        EXPECT_EQ(c.storage, s.texture->storageMode());
        EXPECT_EQ(16u, s.texture->width());
        if (c.textureSamples > 1)
        {
            ASSERT_NE(nullptr, s.resolveTexture);
            EXPECT_EQ(1u, s.resolveTexture->sampleCount());
            EXPECT_EQ(MTLTextureType2D, s.resolveTexture->textureType());
            EXPECT_EQ(c.pixelFormat, s.resolveTexture->pixelFormat());
            // Shared in this column switches the check off; it is not an expected value.
            if (c.resolveStorage != MTLStorageModeShared)
                EXPECT_EQ(c.resolveStorage, s.resolveTexture->storageMode());
        }
        else
            EXPECT_EQ(nullptr, s.resolveTexture);
    }
}

TEST_F(GfxDeviceMetalSurfacesTest, SurfaceTexturesAreTheirIDsTexturesUntilDestroyed)
{
    RenderSurfaceMetal& s = Color(kFormatRGBA8_UNorm, 8, 8, 4, 0, TextureID(700));
    MetalTextureEntry* entry = device->GetTextures().Find(TextureID(700));
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(s.texture, entry->texture);
    EXPECT_EQ(s.resolveTexture, entry->secondTexture);
    RenderSurfaceBase* handle = &s;
    // Taken off the list first, since the release below ends the surface and TearDown must not
    // release it a second time. The reference s is not to be used after that.
    surfaces.pop_back();
    device->ReleaseRenderSurfaceData(&handle);
    EXPECT_EQ(nullptr, device->GetTextures().Find(TextureID(700)));
}

TEST_F(GfxDeviceMetalSurfacesTest, NamesLabelMultisampledAndResolvedTextures)
{
    RenderSurfaceMetal& s = Color(kFormatRGBA8_UNorm, 8, 8, 4, 0, TextureID(701));
    device->SetRenderSurfaceName(&s, "Camera Target");
    EXPECT_EQ("Camera Target MSAA", s.texture->label());
    EXPECT_EQ("Camera Target MSAA resolved", s.resolveTexture->label());
    // Naming by ID reaches the same two textures as naming by surface. Labels are built afresh
    // from the name, so " MSAA" does not pile up on the second call.
    device->SetTextureName(TextureID(701), "Renamed");
    EXPECT_EQ("Renamed MSAA", s.texture->label());
    EXPECT_EQ("Renamed MSAA resolved", s.resolveTexture->label());
    RenderSurfaceMetal& single = Color(kFormatRGBA8_UNorm, 8, 8, 1, 0);
    device->SetRenderSurfaceName(&single, "Plain");
    EXPECT_EQ("Plain", single.texture->label());
}

TEST_F(GfxDeviceMetalSurfacesTest, DepthSurfacesAndTheirStencil)
{
    // Depth format 2 gives packed depth and stencil, with one texture in both fields; 1 gives
    // depth alone, and 0 gives no texture at all.
    const RenderSurfaceMetal& packed = Depth(2, 8, 8, 1);
    ASSERT_NE(nullptr, packed.texture);
    EXPECT_EQ(MTLPixelFormatDepth32Float_Stencil8, packed.texture->pixelFormat());
    EXPECT_EQ(packed.texture, packed.stencilTexture);
    const RenderSurfaceMetal& plain = Depth(1, 8, 8, 1);
    EXPECT_EQ(MTLPixelFormatDepth32Float, plain.texture->pixelFormat());
    EXPECT_EQ(nullptr, plain.stencilTexture);
    // The default profile resolves depth: a multisampled packed surface resolves both.
    const RenderSurfaceMetal& multisampled = Depth(2, 8, 8, 4);
    ASSERT_NE(nullptr, multisampled.resolveTexture);
    EXPECT_EQ(1u, multisampled.resolveTexture->sampleCount());
    // As with the packed texture itself, a single resolve texture serves both depth and stencil.
    EXPECT_EQ(multisampled.resolveTexture, multisampled.stencilResolveTexture);
    const RenderSurfaceMetal& none = Depth(0, 8, 8, 1);
    EXPECT_EQ(nullptr, none.texture);
}

TEST_F(GfxDeviceMetalSurfacesTest, ScalingMakesTexturesOnceAtTheCeilingOfTheScaledSize)
{
    // SetSurfaceScale returns at once without this capability, and the sizes below would stay at
    // 1000x500.
    ASSERT_TRUE(GetGraphicsCaps().hasDynamicResolution);
    RenderSurfaceMetal& s = Color(kFormatRGBA8_UNorm, 1000, 500, 1, kSurfaceDynamicallyScalable);
    // Set on the first texture to show that the one made for the new scale takes the label over.
    s.texture->setLabel("scaled");
    device->SetSurfaceScale(&s, 0.75f, 0.75f);
    ASSERT_NE(nullptr, s.texture);
    // 1000 * 0.75 = 750 and 500 * 0.75 = 375.
    EXPECT_EQ(750u, s.texture->width());
    EXPECT_EQ(375u, s.texture->height());
    EXPECT_EQ(750, s.scaledWidth);
    EXPECT_EQ("scaled", s.texture->label());
    // The new texture has none of the old contents, so the surface must be cleared before it is
    // loaded.
    EXPECT_TRUE(s.needsFirstClear);
    EXPECT_EQ(kLoadActionClear, s.loadAction);
    // Dynamically scaled surfaces take their textures from heaps of their own.
    ASSERT_NE(nullptr, s.textureHeap);
    EXPECT_EQ(s.textureHeap, s.texture->heap());
    EXPECT_TRUE(s.texture->isAliasable());
    const MTLTexture* before = s.texture;
    // Asking for the scale already in force must not make new textures, hence the pointer
    // comparison.
    device->SetSurfaceScale(&s, 0.75f, 0.75f);
    EXPECT_EQ(before, s.texture);
    // Factors apply to the surface's full size, not to its present one: 1000 * 0.5 = 500 and 500 *
    // 0.25 = 125, where starting from 750x375 would give a width of 375.
    device->SetSurfaceScale(&s, 0.5f, 0.25f);
    EXPECT_EQ(500u, s.texture->width());
    EXPECT_EQ(125u, s.texture->height());
}

// The registry drives the scale: its surfaces are made again at its factors, and one made
// while they hold is scaled at once.
TEST_F(GfxDeviceMetalSurfacesTest, TheDynamicScaleRegistryRescalesItsSurfaces)
{
    // The registry calls below name no device, so this one is made the current device before any
    // surface is created.
    SetGfxDevice(device);
    DynamicScaleRegistry& registry = GetDynamicScaleRegistry();
    RenderSurfaceMetal& s = Color(kFormatRGBA8_UNorm, 1000, 500, 1, kSurfaceDynamicallyScalable);
    // Made without the scalable flag as a control: it is not registered and keeps its width of
    // 1000 throughout.
    RenderSurfaceMetal& fixed = Color(kFormatRGBA8_UNorm, 1000, 500, 1, 0);
    EXPECT_TRUE(registry.IsRegistered(&s));
    EXPECT_FALSE(registry.IsRegistered(&fixed));
    ASSERT_TRUE(registry.ResizeSurfaces(0.75f, 0.75f));
    EXPECT_EQ(750u, s.texture->width());
    EXPECT_EQ(375u, s.texture->height());
    EXPECT_EQ(1000u, fixed.texture->width());
    // Created while 0.75 is in force, so its width is 100 * 0.75 = 75 without another resize.
    RenderSurfaceMetal& later = Color(kFormatRGBA8_UNorm, 100, 100, 1, kSurfaceDynamicallyScalable);
    EXPECT_EQ(75u, later.texture->width());
    // Also puts the shared registry back to full size, so the factors do not carry over to
    // surfaces made later.
    ASSERT_TRUE(registry.ResizeSurfaces(1.0f, 1.0f));
    EXPECT_EQ(1000u, s.texture->width());
    // Released here instead of in TearDown so that the registry's count can be checked; the list
    // is then cleared to avoid a second release.
    for (RenderSurfaceBase*& surface : surfaces)
        device->ReleaseRenderSurfaceData(&surface);
    surfaces.clear();
    EXPECT_EQ(0u, registry.GetSurfaceCount());
}

TEST_F(GfxDeviceMetalSurfacesTest, DiscardingSamplesOfAnActiveTargetNeedsTheFeature)
{
    RenderSurfaceMetal& s = Color(kFormatRGBA8_UNorm, 8, 8, 4, 0);
    RenderTargetSetup setup;
    setup.color[0] = &s;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    // The default profile has GPU family 3 v2: the flag stays.
    device->DiscardContents(&s, kMetalDiscardSamples);
    EXPECT_EQ(kMetalDiscardSamples, s.discardFlags);
    // The caps are shared state, so the value is put back at the end of the test.
    GetGraphicsCaps().metal.isFamily3v2 = false;
    device->DiscardContents(&s, kMetalDiscardSamples | 1);
    EXPECT_EQ(1u, s.discardFlags);
    RenderSurfaceMetal& inactive = Color(kFormatRGBA8_UNorm, 8, 8, 4, 0);
    device->DiscardContents(&inactive, kMetalDiscardSamples);
    // This surface is not among the bound targets, so it keeps the flag even without the feature.
    EXPECT_EQ(kMetalDiscardSamples, inactive.discardFlags);
    GetGraphicsCaps().metal.isFamily3v2 = true;
    // The targets hold raw surface pointers, so they are emptied before TearDown releases the
    // surfaces.
    device->SetRenderTargets(RenderTargetSetup());
}

TEST_F(GfxDeviceMetalSurfacesTest, AResolveTextureOverSharedMemory)
{
    // A record on the stack that the device did not create, so it is not in the fixture's list and
    // its textures have to be released by hand below.
    RenderSurfaceMetal s;
    s.width = s.height = 8;
    s.samples = 4;
    s.sharedSurface = IOSurface::create(8, 8, 'BGRA', 4);
    ASSERT_TRUE(CreateColorTextures(device->GetTextures(), s, kFormatRGBA8_UNorm, 0, 0));
    ASSERT_NE(nullptr, s.resolveTexture);
    // The shared memory backs the single-sample resolve texture; the multisampled texture gets
    // storage of its own.
    EXPECT_EQ(s.sharedSurface, s.resolveTexture->iosurface());
    EXPECT_EQ(4u, s.texture->sampleCount());
    ReleaseSurfaceTextures(s);
    // ReleaseSurfaceTextures gives up the shared surface too and nulls the fields, so the record
    // holds no stale pointers.
    EXPECT_EQ(nullptr, s.sharedSurface);
    EXPECT_EQ(nullptr, s.texture);
}
