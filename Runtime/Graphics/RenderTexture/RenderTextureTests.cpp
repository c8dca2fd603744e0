// RenderTexture: validation and its texts, format resolution, surfaces and their flags,
// sampling counts, release warnings, setter refusals, memory size and the stored form.

#include "Runtime/Graphics/RenderTexture/RenderTextureTestFixture.h"

#include "Runtime/GfxDevice/DynamicScaleRegistry.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureInternal.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

namespace
{
    using RenderTextureTests = RenderTextureTest;

    // The fixture's limit is 2048. The power-of-two sizes are halved on both sides at once until
    // they fit, so 4096 x 8 becomes 2048 x 4 after one step and keeps its proportions. 3000 x 1000
    // is refused instead, and its size stays as it was requested.
    TEST_F(RenderTextureTests, OversizedRequestsFailOrHalveUntilTheyFit)
    {
        struct Case
        {
            int width, height;
            bool valid;
            int expectedWidth, expectedHeight;
        };
        const Case cases[] = {
            {3000, 1000, false, 3000, 1000},
            {4096, 4096, true, 2048, 2048},
            {4096, 8, true, 2048, 4},
        };
        for (const Case& c : cases)
        {
            // A capture for each case keeps the error count from including the messages of the
            // case before.
            TestLogCapture log;
            RenderTextureDesc desc;
            desc.width = c.width;
            desc.height = c.height;
            // Validation writes the size it settled on back into the descriptor, so the width and
            // height are compared after the call.
            EXPECT_EQ(c.valid, RenderTexture::ValidateDesc(desc, GetGraphicsCaps(), nullptr)) << c.width << " x " << c.height;
            EXPECT_EQ(c.expectedWidth, desc.width);
            EXPECT_EQ(c.expectedHeight, desc.height);
            if (!c.valid)
            {
                ASSERT_EQ(1u, Messages(log, 1).size());
                EXPECT_EQ("RenderTexture.Create failed: requested size is too large.", Messages(log, 1)[0]);
            }
        }
    }

    // Each row breaks one requirement, and its message tells what the dimension number in that row
    // asks for. The array and volume rows rest on capabilities that SetUp does not switch on.
    TEST_F(RenderTextureTests, ValidationRefusesWhatTheDeviceCannotDo)
    {
        struct Case
        {
            int width, height, dimension, colorFormat;
            const char* error;
        };
        const Case cases[] = {
            {0, 16, 2, 8, "RenderTexture.Create failed: width & height must be larger than 0"},
            {256, 128, 4, 8, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
            {64, 64, 5, 8, "RenderTexture.Create failed: 2DArray textures are not supported."},
            {64, 64, 6, 8, "RenderTexture.Create failed: CubeArray textures are not supported."},
            {64, 64, 3, 8, "RenderTexture.Create failed: volume texture not supported."},
            {64, 64, 2, 97, "Failed to create RenderTexture with RGB Compressed DXT1 UNorm (97) format. The platform doesn't support that format, and it doesn't have a compatible format."},
        };
        for (const Case& c : cases)
        {
            TestLogCapture log;
            RenderTextureDesc desc;
            desc.width = c.width;
            desc.height = c.height;
            desc.dimension = c.dimension;
            desc.colorFormat = c.colorFormat;
            EXPECT_FALSE(RenderTexture::ValidateDesc(desc, GetGraphicsCaps(), nullptr));
            // Asserted rather than expected, because the next line reads element 0. Just the first
            // error is compared, so a further error would not fail the case.
            ASSERT_FALSE(Messages(log, 1).empty()) << c.error;
            EXPECT_EQ(c.error, Messages(log, 1)[0]);
        }
    }

    TEST_F(RenderTextureTests, SamplesAreTheLargestCountDepthAndColourShare)
    {
        // Eight samples are requested, but the fixture's formats carry the bits for 2 and 4 only.
        // Colour and depth are drawn together and need one common count, so both surfaces end up
        // with 4.
        RenderTexture* withDepth = Make();
        withDepth->SetAntiAliasing(8);
        ASSERT_TRUE(withDepth->Create());
        EXPECT_EQ(4, withDepth->GetColorSurface()->samples);
        EXPECT_EQ(4, withDepth->GetDepthSurface()->samples);
        // Not directly sampleable: the resolved surface carries the texture ID.
        ASSERT_NE(nullptr, withDepth->GetResolvedColorSurface());
        EXPECT_EQ(withDepth->GetTextureID(), withDepth->GetResolvedColorSurface()->textureID);
        EXPECT_EQ(0u, withDepth->GetColorSurface()->textureID);

        RenderTexture* withoutDepth = Make();
        withoutDepth->SetDepthFormat(kRTDepthNone);
        withoutDepth->SetAntiAliasing(8);
        ASSERT_TRUE(withoutDepth->Create());
        EXPECT_EQ(8, withoutDepth->GetColorSurface()->samples);
    }

    // A shadow map lives in its depth buffer, so a request without one is changed to 16 bits and
    // warned about instead of failing. The colour surface is still there for binding but has no
    // native storage and no texture ID. The main texture ID belongs to the depth surface, so
    // sampling the texture reads depth.
    TEST_F(RenderTextureTests, AShadowMapWithoutDepthGetsSixteenBitDepthAndADummyColourSurface)
    {
        TestLogCapture log;
        RenderTexture* rt = Make();
        rt->SetColorFormat(kFormatShadowAuto);
        rt->SetDepthFormat(kRTDepthNone);
        ASSERT_TRUE(rt->Create());
        // The getter shows the corrected format, so the change was written into the texture's own
        // descriptor and not just used for the surface.
        EXPECT_EQ(kRTDepth16, rt->GetDepthFormat());
        EXPECT_EQ(0, rt->GetShadowSamplingMode());
        EXPECT_NE(0u, rt->GetColorSurface()->flags & kSurfaceNoNativeStorage);
        EXPECT_EQ(0u, rt->GetColorSurface()->textureID);
        EXPECT_EQ(rt->GetTextureID(), rt->GetDepthSurface()->textureID);
        EXPECT_NE(0u, rt->GetDepthSurface()->flags & 0x8u);
        const std::vector<std::string> warnings = Messages(log, 0x200);
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.", warnings[0]);
    }

    // SetUp leaves the colour space at gamma, where an sRGB format cannot be used as it is. With
    // fallback allowed, the request turns into the UNorm format and a warning. With fallback
    // forbidden by the descriptor's flag, the same request is an error and nothing is created.
    TEST_F(RenderTextureTests, AnSRGBFormatInGammaSpaceFallsBackOnlyWhenAllowed)
    {
        {
            // The inner block ends this capture before the second half opens its own, so the
            // warning from here is not mixed with the error expected below.
            TestLogCapture log;
            EXPECT_EQ(int(kFormatRGBA8_UNorm), RenderTexture::ResolveColorFormat(kFormatRGBA8_SRGB, true, 0));
            ASSERT_EQ(1u, Messages(log, 0x200).size());
            EXPECT_EQ("Requested RenderTexture with sRGB format. sRGB formats are not supported in gamma mode, fallback to a UNorm format.", Messages(log, 0x200)[0]);
        }
        RenderTexture* rt = Make();
        RenderTextureDesc desc = rt->GetDesc();
        desc.colorFormat = kFormatRGBA8_SRGB;
        desc.Set(kRTFlagSRGB, true);
        // This flag is the stored opposite of allowing a compatible format: setting it turns the
        // warning above into a failed Create.
        desc.Set(kRTFlagNoCompatibleFormat, true);
        rt->SetRenderTextureDesc(desc);
        TestLogCapture log;
        EXPECT_FALSE(rt->Create());
        EXPECT_FALSE(rt->IsCreated());
        const std::vector<std::string> errors = Messages(log, 1);
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ("Failed to create RenderTexture with an sRGB format. sRGB formats are not supported in gamma mode.", errors[0]);
    }

    // SetUp does not mark BGRA8 as renderable, but it does mark RGBA8, which makes the latter
    // available as the replacement. The format numbers in the text are those of the two formats,
    // so renumbering them would break this comparison.
    TEST_F(RenderTextureTests, AnUnsupportedFormatGetsItsCompatibleFallbackWithAWarning)
    {
        TestLogCapture log;
        // BGRA8 has RGBA8's layout, size and kind.
        EXPECT_EQ(int(kFormatRGBA8_UNorm), RenderTexture::ResolveColorFormat(kFormatBGRA8_UNorm, true, 0));
        ASSERT_EQ(1u, Messages(log, 0x200).size());
        EXPECT_EQ("Requested RenderTexture format BGRA8 UNorm (59) is not supported on this platform, using RGBA8 UNorm (8) fallback format", Messages(log, 0x200)[0]);
    }

    // Surfaces must not stay bound after they are gone, so Release first has to move the device
    // back to the back buffer. The test checks both sides of that: the active texture is null and
    // the device's colour target is the back buffer surface. A live count of zero shows that the
    // depth surface went as well as the colour one.
    TEST_F(RenderTextureTests, ReleasingTheActiveTextureWarnsOnceAndActivatesTheBackBuffer)
    {
        RenderTexture* rt = Make();
        ASSERT_TRUE(rt->Create());
        RenderTexture::SetActive(rt);
        EXPECT_EQ(rt, RenderTexture::GetActive());
        // Opened after SetActive, so that just the messages of Release are counted.
        TestLogCapture log;
        rt->Release();
        const std::vector<std::string> warnings = Messages(log, 0x200);
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ("Releasing render texture that is set to be RenderTexture.active!", warnings[0]);
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
        EXPECT_EQ(m_Device.GetBackBufferColorSurface(), m_Device.GetActiveRenderColorSurface(0));
        EXPECT_FALSE(rt->IsCreated());
        EXPECT_EQ(0, m_Device.GetLiveSurfaceCount());
    }

    // The four calls on a created texture give three errors. Width is refused even though 128 is
    // already its value, while setting the current depth format again is silent and only the
    // change to 16 bits is refused. An antiAliasing of 0 is reported as an invalid value and not
    // as a change after creation.
    TEST_F(RenderTextureTests, SettersRefuseOnceCreatedSomeOnlyWhenTheValueChanges)
    {
        RenderTexture* rt = Make(128, 64);
        ASSERT_TRUE(rt->Create());
        TestLogCapture log;
        rt->SetWidth(128);
        rt->SetDepthFormat(rt->GetDepthFormat());
        rt->SetDepthFormat(kRTDepth16);
        rt->SetAntiAliasing(0);
        const std::vector<std::string> errors = Messages(log, 1);
        ASSERT_EQ(3u, errors.size());
        EXPECT_EQ("Setting width of already created render texture is not supported!", errors[0]);
        EXPECT_EQ("Setting depth format of already created render texture is not supported!", errors[1]);
        EXPECT_EQ("Invalid antiAliasing value (must be at least 1)", errors[2]);
        // The refused change must leave the old format in place, because the surfaces were made
        // with it.
        EXPECT_EQ(kRTDepth24Stencil, rt->GetDepthFormat());
        // This reads the unfiltered log, so it relies on the width error being the first message
        // captured. It checks that the error names the texture it came from.
        EXPECT_EQ(rt->GetInstanceID(), log.InstanceIDs()[0]);
    }

    // A cube's faces are square, so the height follows the width: 64 becomes 128. The other two
    // values are brought into range: 100 samples come down to 32, and a volume depth of -3 goes up
    // to 1. A bare descriptor is enough here, with no texture created.
    TEST_F(RenderTextureTests, ACubeLoadedWithAnotherHeightGetsItsWidth)
    {
        RenderTextureDesc desc;
        desc.dimension = kRTDimensionCube;
        desc.width = 128;
        desc.height = 64;
        desc.antiAliasing = 100;
        desc.volumeDepth = -3;
        RenderTexture::SanitizeDesc(desc);
        EXPECT_EQ(128, desc.height);
        EXPECT_EQ(32, desc.antiAliasing);
        EXPECT_EQ(1, desc.volumeDepth);
    }

    // Colour and depth take 4 bytes a pixel each, so the plain texture has 64 * 32 * 8 = 16384
    // bytes. With 4 samples both surfaces grow fourfold to 65536, and the resolved colour surface
    // adds one sample's worth, 8192, which gives 73728.
    TEST_F(RenderTextureTests, MemorySizeCountsColourDepthSamplesAndTheResolvedSurface)
    {
        RenderTexture* plain = Make(64, 32);
        // Nothing is counted before Create, since the size is that of the surfaces and not of the
        // descriptor.
        EXPECT_EQ(0u, plain->GetRuntimeMemorySize());
        ASSERT_TRUE(plain->Create());
        EXPECT_EQ(64u * 32u * (4u + 4u), plain->GetRuntimeMemorySize());

        RenderTexture* multisampled = Make(64, 32);
        multisampled->SetAntiAliasing(4);
        ASSERT_TRUE(multisampled->Create());
        EXPECT_EQ(64u * 32u * (4u + 4u) * 4u + 64u * 32u * 4u, multisampled->GetRuntimeMemorySize());
        // The device total covers all live render textures, here 16384 + 73728 = 90112 bytes. A
        // texture that outlived an earlier test would upset this sum, which is one reason why
        // TearDown destroys what Make produced.
        EXPECT_EQ(plain->GetRuntimeMemorySize() + multisampled->GetRuntimeMemorySize(), GetRenderTextureDeviceBytes());
        multisampled->Release();
        EXPECT_EQ(plain->GetRuntimeMemorySize(), GetRenderTextureDeviceBytes());
    }

    // SetUp switches on rendering to depth textures, so the depth surface can be sampled next to
    // the colour one. It needs an ID of its own for that, because the main ID belongs to colour.
    // The lookup by surface must find the texture from its depth surface too.
    TEST_F(RenderTextureTests, TheDepthSurfaceGetsTheSecondaryIDWhenDepthCanBeSampled)
    {
        RenderTexture* rt = Make();
        ASSERT_TRUE(rt->Create());
        EXPECT_TRUE(rt->IsSecondaryTextureInUse());
        EXPECT_EQ(rt->GetSecondaryTextureID(), rt->GetDepthSurface()->textureID);
        EXPECT_NE(rt->GetTextureID(), rt->GetSecondaryTextureID());
        EXPECT_EQ(rt, RenderTexture::FindBySurface(rt->GetDepthSurface()));
    }

    // The first call fails because there is no colour surface yet. The second comes after Create
    // but fails for another reason: mipmaps are generated automatically unless that is turned off,
    // and the test leaves it on.
    TEST_F(RenderTextureTests, GenerateMipsNamesWhatIsMissing)
    {
        RenderTexture* rt = Make();
        TestLogCapture log;
        rt->GenerateMips();
        // Has to come before Create, as the number of mip levels is part of how the surface is
        // made.
        rt->SetMipMap(true);
        ASSERT_TRUE(rt->Create());
        rt->GenerateMips();
        const std::vector<std::string> errors = Messages(log, 1);
        ASSERT_EQ(2u, errors.size());
        EXPECT_EQ("RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not have a color surface.", errors[0]);
        // The two spaces after the colon are part of the expected text.
        EXPECT_EQ("RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated automatically (set autoGenerateMips to false to disable that behavior).", errors[1]);
        // A 64 x 64 texture has the levels 64, 32, 16, 8, 4, 2 and 1, which makes seven.
        EXPECT_EQ(7, rt->GetMipmapCount());
    }

    // A negative origin moves to 0 and the size loses the part that was cut off, then the size is
    // capped by the texture's. For x -10 and width 100, the width drops to 90 and is then capped
    // at 64. For y -70 and height 80, a height of 10 remains. For x -100 and width 20, nothing
    // remains, and the width stops at 0 instead of going negative.
    TEST_F(RenderTextureTests, GrabPixelsCutsNegativeOriginsCapsTheSizeAndCountsTheGrab)
    {
        struct Case
        {
            int x, y, width, height;
            int expectedX, expectedY, expectedWidth, expectedHeight;
        };
        const Case cases[] = {
            {0, 0, 64, 32, 0, 0, 64, 32},
            {-10, 4, 100, 8, 0, 4, 64, 8},
            {3, -70, 10, 80, 3, 0, 10, 10},
            {-100, 0, 20, 20, 0, 0, 0, 20},
        };
        // Create is not called here, so the grabs must also work on a texture that has not been
        // created explicitly.
        RenderTexture* rt = Make(64, 32);
        // The counter is compared with its starting value, so the test does not depend on what was
        // counted before.
        const uint64_t grabsBefore = m_Device.GetFrameStats().screenGrabs;
        for (const Case& c : cases)
        {
            int x = c.x, y = c.y, width = c.width, height = c.height;
            // The clamp works in place on copies, and the result is then what the grab below must
            // hand to the device.
            rt->ClampRectToSize(x, y, width, height);
            EXPECT_EQ((std::vector<int>{c.expectedX, c.expectedY, c.expectedWidth, c.expectedHeight}), (std::vector<int>{x, y, width, height}));
            m_Device.grabs.clear();
            rt->GrabPixels(c.x, c.y, c.width, c.height);
            // One grab is expected in each case, even the one whose width is clamped to 0: an
            // empty rectangle is still passed on.
            ASSERT_EQ(1u, m_Device.grabs.size());
            const RenderTextureTestDevice::Grab& grab = m_Device.grabs[0];
            EXPECT_EQ(rt->GetColorSurface(), grab.surface);
            EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{grab.x, grab.y, grab.width, grab.height})) << c.x << ", " << c.y;
        }
        // Four cases give four counted grabs, the empty one included. The test device's override
        // just stores its arguments, so the counting happens outside it.
        EXPECT_EQ(grabsBefore + 4, m_Device.GetFrameStats().screenGrabs);
    }

    // A multisampled colour surface is not the one that gets sampled, so the grabbed pixels go
    // straight to the resolved surface.
    TEST_F(RenderTextureTests, GrabPixelsGoesIntoTheResolvedSurfaceAndRefusesMemorylessOnes)
    {
        RenderTexture* multisampled = Make();
        multisampled->SetAntiAliasing(4);
        ASSERT_TRUE(multisampled->Create());
        ASSERT_NE(nullptr, multisampled->GetResolvedColorSurface());
        multisampled->GrabPixels(0, 0, 64, 64);
        ASSERT_EQ(1u, m_Device.grabs.size());
        EXPECT_EQ(multisampled->GetResolvedColorSurface(), m_Device.grabs[0].surface);

        RenderTexture* rt = Make();
        ASSERT_TRUE(rt->Create());
        // The flag is set by hand on the live surface, which reaches the refusal without a device
        // that supports memoryless surfaces.
        rt->GetColorSurface()->flags |= kSurfaceMemoryless;
        TestLogCapture log;
        rt->GrabPixels(0, 0, 64, 64);
        // The one grab is still that of the multisampled texture above; the refused call must not
        // reach the device.
        EXPECT_EQ(1u, m_Device.grabs.size());
        EXPECT_EQ(std::vector<std::string>{"Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture."}, Messages(log, 1));
    }

    // Writes a texture whose settings differ from the defaults, then reads it into a 1 x 1
    // texture, so that the expected values can come from the stored data alone.
    TEST_F(RenderTextureTests, TheStoredFormKeepsTheDescriptor)
    {
        // The sRGB variant of the format is used in linear space only, so the colour space has to
        // be set before the texture is written and first read.
        SetLinear(true);
        RenderTexture* source = Make(320, 200);
        source->SetAntiAliasing(2);
        source->SetDepthFormat(kRTDepth16);
        source->SetSRGBReadWrite(true);
        source->SetMipMap(true);
        source->SetDimension(kRTDimension2DArray);
        source->SetVolumeDepth(3);
        Stored stored = StoreObject(*source);
        RenderTexture* read = Make(1, 1);
        CheckedReadInto(*read, stored);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(source->GetDesc().width, read->GetDesc().width);
        EXPECT_EQ(200, read->GetDesc().height);
        EXPECT_EQ(2, read->GetAntiAliasing());
        EXPECT_EQ(kRTDepth16, read->GetDepthFormat());
        EXPECT_EQ(int(kFormatRGBA8_SRGB), read->GetColorFormat());
        EXPECT_TRUE(read->GetDesc().Has(kRTFlagSRGB));
        EXPECT_TRUE(read->GetDesc().Has(kRTFlagMipMap));
        EXPECT_EQ(kRTDimension2DArray, read->GetDimension());
        EXPECT_EQ(3, read->GetVolumeDepth());

        // Read back in gamma space, the format is its linear variant.
        SetLinear(false);
        // The same stored data is read a second time, so the colour space at the time of reading
        // decides the format, not the one at the time of writing.
        RenderTexture* gamma = Make(1, 1);
        CheckedReadInto(*gamma, stored);
        EXPECT_EQ(int(kFormatRGBA8_UNorm), gamma->GetColorFormat());
    }

    // The fields the reader converts, in a tree of the version a test chooses.
    struct StoredRenderTextureFields
    {
        int version = 3;
        int32_t colorFormat = kFormatRGBA8_UNorm;
        int32_t dimension = kRTDimension2D;
        int32_t volumeDepth = 1;
        bool srgb = false;
        bool enableCompatibleFormat = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is set before the fields, because the reader chooses its conversions by
            // it.
            transfer.SetVersion(version);
            transfer.Transfer(colorFormat, "m_ColorFormat");
            transfer.Transfer(dimension, "m_Dimension");
            transfer.Transfer(volumeDepth, "m_VolumeDepth");
            transfer.Transfer(srgb, "m_SRGB");
            transfer.Transfer(enableCompatibleFormat, "m_EnableCompatibleFormat");
            // The two bools before this leave the data off its alignment, so the end is padded.
            transfer.Align();
        }
    };

    // Three steps act on the stored fields at reading: version 1 format numbers are converted, the
    // format is matched to the sRGB flag and the current colour space, and the compatible-format
    // bool becomes a flag of opposite sense.
    TEST_F(RenderTextureTests, ReadingConvertsOldFormatsAppliesTheColourSpaceAndTheCompatibleBit)
    {
        // The old numbers are derived from today's formats instead of written out, so the version
        // 1 rows check that the reader undoes exactly this mapping.
        const int legacyHalf = GraphicsFormatToRenderTextureFormat(kFormatRGBA16_SFloat);
        const int legacyRGBA8 = GraphicsFormatToRenderTextureFormat(kFormatRGBA8_UNorm);
        struct Case
        {
            const char* name;
            StoredRenderTextureFields stored;
            bool linear;
            int format;
            bool srgbFlag, noCompatibleFlag;
        };
        // The third row stores an sRGB format and reads it in gamma space: the format becomes
        // UNorm while the flag stays true, so the wish for sRGB is not lost. The fourth goes the
        // other way, from a UNorm format to sRGB in linear space. Only the "compatible off" row
        // stores false in the last bool, and only it expects the flag.
        const Case cases[] = {
            {"plain", {3, kFormatRGBA8_UNorm, kRTDimension2D, 1, false, true}, false, kFormatRGBA8_UNorm, false, false},
            {"compatible off", {3, kFormatRGBA8_UNorm, kRTDimension2D, 1, false, false}, false, kFormatRGBA8_UNorm, false, true},
            {"sRGB in gamma keeps the flag, not the format", {3, kFormatRGBA8_SRGB, kRTDimension2D, 1, true, true}, false, kFormatRGBA8_UNorm, true, false},
            {"sRGB in linear", {3, kFormatRGBA8_UNorm, kRTDimension2D, 1, true, true}, true, kFormatRGBA8_SRGB, true, false},
            {"version 1 half", {1, legacyHalf, kRTDimension2D, 1, false, true}, false, kFormatRGBA16_SFloat, false, false},
            {"version 1 sRGB in linear", {1, legacyRGBA8, kRTDimension2D, 1, true, true}, true, kFormatRGBA8_SRGB, true, false},
            // Version 2 already stores graphics formats: the legacy number is taken as one.
            {"version 2", {2, kFormatRGBA16_SFloat, kRTDimension2D, 1, false, true}, false, kFormatRGBA16_SFloat, false, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Must come before the read, which is when the format is matched to the colour space.
            SetLinear(c.linear);
            // The cases are const and Transfer is not, so a copy is stored.
            StoredRenderTextureFields fields = c.stored;
            Stored stored = Store(fields, "RenderTexture");
            RenderTexture* read = Make(1, 1);
            CheckedReadInto(*read, stored);
            EXPECT_EQ(c.format, read->GetColorFormat());
            EXPECT_EQ(c.srgbFlag, read->GetDesc().Has(kRTFlagSRGB));
            EXPECT_EQ(c.noCompatibleFlag, read->GetDesc().Has(kRTFlagNoCompatibleFormat));
        }
    }

    // The stored volume depth counts only where the dimension has layers. A depth of 4 still gives
    // 1 slice for 2D and 6 for a cube, one for each face, but 4 for 3D. For a cube array the
    // stored number is the slice count as it stands, so 2 gives 2 and is not multiplied by six.
    TEST_F(RenderTextureTests, TheSliceCountFollowsTheDimension)
    {
        const struct
        {
            int32_t dimension;
            int32_t volumeDepth;
            int slices;
        } cases[] = {
            {kRTDimension2D, 4, 1}, {kRTDimensionCube, 4, 6}, {kRTDimension3D, 4, 4}, {kRTDimension2DArray, 3, 3}, {kRTDimensionCubeArray, 2, 2},
        };
        for (const auto& c : cases)
        {
            // The defaults describe a plain version 3 texture, so just the dimension and depth
            // vary.
            StoredRenderTextureFields fields;
            fields.dimension = c.dimension;
            fields.volumeDepth = c.volumeDepth;
            Stored stored = Store(fields, "RenderTexture");
            RenderTexture* read = Make(8, 8);
            CheckedReadInto(*read, stored);
            EXPECT_EQ(c.slices, read->GetSliceCount()) << "dimension " << c.dimension;
        }
    }
}

namespace
{
    // ReleaseAll drops the surfaces but leaves the texture objects alive, which is why both
    // pointers can still be used after it.
    TEST_F(RenderTextureTest, ReleaseAllReleasesEveryTextureOnTheList)
    {
        RenderTexture* a = Make();
        RenderTexture* b = Make(32, 32);
        ASSERT_TRUE(a->Create());
        ASSERT_TRUE(b->Create());
        RenderTexture::ReleaseAll();
        EXPECT_FALSE(a->IsCreated());
        EXPECT_FALSE(b->IsCreated());
        EXPECT_EQ(0, m_Device.GetLiveSurfaceCount());
        // Released textures are made again on their next use.
        EXPECT_EQ(a, RenderTexture::CreateIfNeeded(a));
        EXPECT_TRUE(a->IsCreated());
    }
}

namespace
{
    // A texture created from another's surfaces borrows them. Releasing the borrower must leave
    // the device's surface count alone, or the owner would be left pointing at destroyed surfaces.
    TEST_F(RenderTextureTest, SharedSurfacesAreUsedAndLeftToTheirOwner)
    {
        RenderTexture* owner = Make();
        ASSERT_TRUE(owner->Create());
        RenderTexture* sharing = Make();
        ASSERT_TRUE(sharing->Create(owner->GetColorSurface(), owner->GetDepthSurface(), false));
        EXPECT_EQ(owner->GetColorSurface(), sharing->GetColorSurface());
        // Counted after the second Create and before the Release, so that it isolates the effect
        // of the Release.
        const int live = m_Device.GetLiveSurfaceCount();
        sharing->Release();
        EXPECT_EQ(live, m_Device.GetLiveSurfaceCount());
        EXPECT_TRUE(owner->IsCreated());
        // The surface must still lead to its owner after the borrower has let go of it.
        EXPECT_EQ(owner, RenderTexture::FindBySurface(owner->GetColorSurface()));
    }
}

namespace
{
    // A dynamically scaled texture reports the size it renders at (where the device scales);
    // its surfaces join the registry while they exist.
    TEST_F(RenderTextureTest, ADynamicallyScaledTextureReportsItsScaledSize)
    {
        // Set before the descriptor is used, since the scaled size depends on it; TearDown
        // restores the saved capabilities.
        GetGraphicsCaps().hasDynamicResolution = true;
        RenderTexture* scaled = Make(100, 75);
        RenderTextureDesc desc = scaled->GetDesc();
        desc.Set(kRTFlagDynamicallyScalable, true);
        scaled->SetRenderTextureDesc(desc);
        RenderTexture* plain = Make(100, 75);
        DynamicScaleRegistry& registry = GetDynamicScaleRegistry();
        EXPECT_EQ(100, scaled->GetScaledWidth());
        EXPECT_EQ(75, scaled->GetScaledHeight());
        ASSERT_TRUE(scaled->Create());
        EXPECT_TRUE(registry.IsRegistered(scaled->GetColorSurface()));
        // 100 * 0.755 is 75.5 and 75 * 0.5 is 37.5, so the expected 76 and 38 show that the size
        // is not truncated, which would give 75 and 37.
        ASSERT_TRUE(registry.ResizeSurfaces(0.755f, 0.5f));
        EXPECT_EQ(76, scaled->GetScaledWidth());
        EXPECT_EQ(38, scaled->GetScaledHeight());
        // The same scale is in force, but this texture lacks the flag and keeps its full width.
        EXPECT_EQ(100, plain->GetScaledWidth());
        GetGraphicsCaps().hasDynamicResolution = false;
        EXPECT_EQ(100, scaled->GetScaledWidth()) << "a device without dynamic resolution does not scale";
        // The registry is shared by the process, so the scale goes back to 1 before other tests
        // use it.
        ASSERT_TRUE(registry.ResizeSurfaces(1.0f, 1.0f));
        // Release drops the surface from the texture, so the pointer is taken first. After that it
        // serves as a key for the lookup only and is not dereferenced here.
        RenderSurfaceBase* color = scaled->GetColorSurface();
        scaled->Release();
        EXPECT_FALSE(registry.IsRegistered(color));
    }
}
