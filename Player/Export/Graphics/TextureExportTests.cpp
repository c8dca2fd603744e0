// The script API's textures, render textures, SystemInfo and graphics-format utility through
// their internal calls, on the recording device with a caps record that samples and renders the
// 8-bit RGBA formats only.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/Object.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Scripts/Engine/Core/RenderTexture.h"
#include "Scripts/Engine/Core/SystemInfo.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Cubemap.h"

#include <gtest/gtest.h>

#include <vector>

using ExportTest::RaisedBy;
using TrelmEngine::RenderTextureDescriptor;
using ScriptTextureFormat = TrelmEngine::TextureFormat;
using ScriptRenderTexture = TrelmEngine::RenderTexture;
using ScriptTexture2D = TrelmEngine::Texture2D;
using ScriptGraphicsFormat = TrelmEngine::Experimental::Rendering::GraphicsFormat;
using TrelmEngine::Experimental::Rendering::GraphicsFormatUtility;

namespace
{
    // Bits of a format's caps word. A format whose word lacks the sample bit is refused for
    // textures, and one without the render bit for render textures.
    constexpr uint32_t kSample = 1u << 0;
    constexpr uint32_t kRender = 1u << 4;
    constexpr ScriptTextureFormat kETC2RGBA8 = ScriptTextureFormat(47);

    // Counts the native objects of one type that are alive. Tests compare it before and after a
    // refused creation to show that nothing was left behind.
    template<class T>
    size_t LiveCount()
    {
        return ::Object::CountObjectsOfRuntimeTypeIndex(T::GetTypeStatic()->runtimeTypeIndex);
    }

    // The colour space the engine sees during a test: 1 is linear, 0 is gamma. It is a global
    // because the hook is a plain function without a context argument; SetUp puts it back to 1.
    int s_ColorSpace = 1;
    ColorSpace TestColorSpace() { return static_cast<ColorSpace>(s_ColorSpace); }

    // Gives each test a device that supports two formats and a colour space it can switch, and
    // destroys the native side of the script objects a test registers.
    class TextureExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            SetGfxDevice(&m_Device);
            // Saved before the caps are rewritten, so that TearDown can put the global record
            // back.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            // Clearing each word first makes all formats unsupported, whatever the device
            // reported. The loop below then grants the two RGBA8 formats.
            for (uint32_t& word : caps.formatCaps)
                word = 0;
            for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
                caps.formatCaps[format] = kSample | kRender | (1u << 10) | (1u << 11);
            // Queries for the low-range default format answer from this field.
            caps.defaultFormat = kFormatRGBA8_UNorm;
            caps.renderTargetsByGraphicsFormat = true;
            s_ColorSpace = 1;
            // From here on, format choices ask the test's variable for the colour space instead of
            // the player's setting.
            SetTextureFormatHooks({ &TestColorSpace });
        }

        void TearDown() override
        {
            // A wrapper whose native object was refused or already destroyed holds no pointer and
            // is skipped. The rest are destroyed while the device and the test caps are still in
            // place.
            for (ScriptingObjectPtr wrapper : m_Made)
                if (::Object* native = static_cast<::Object*>(static_cast<TrelmEngine::Object*>(wrapper)->GetNativePointer()))
                    ::Object::DestroyObject(native);
            // Puts the player's own colour-space query back, as later tests would otherwise read
            // this file's variable.
            SetTextureFormatHooks({ &GetActiveColorSpaceOrNone });
            GetGraphicsCaps() = m_SavedCaps;
            SetGfxDevice(nullptr);
            Fixture::TearDown();
        }

        // Registers a wrapper for TearDown and passes it through, so it can wrap a creation in
        // place. When the creation itself raises, nothing is registered.
        template<class T>
        T* Made(T* wrapper)
        {
            m_Made.push_back(wrapper);
            return wrapper;
        }

        template<class T>
        static T& Native(TrelmEngine::Object* wrapper)
        {
            // The wrapper must have a live native object of type T: neither is checked, and a
            // refused wrapper would be dereferenced as null.
            return *static_cast<T*>(static_cast<::Object*>(wrapper->GetNativePointer()));
        }

        ScriptRenderTexture* NewRenderTexture()
        {
            // Makes the script object without running a constructor. The test then calls the Ctor
            // it wants, and still holds the object if that raises.
            auto* texture = static_cast<ScriptRenderTexture*>(ScriptRenderTexture::StaticClass()->NewObject());
            return Made(texture);
        }

        // A descriptor that passes all checks. Tests change one field of it, so a failure can be
        // put down to that field.
        static RenderTextureDescriptor GoodDescriptor()
        {
            RenderTextureDescriptor descriptor{};
            descriptor.width = 8;
            descriptor.height = 4;
            descriptor.msaaSamples = 1;
            descriptor.volumeDepth = 1;
            descriptor.graphicsFormat = ScriptGraphicsFormat(kFormatRGBA8_UNorm);
            // An index, not a bit count: 2 stands for 24 bits and 1 for 16.
            descriptor.depthBufferBitsIndex = 2;
            descriptor.dimension = 2;
            return descriptor;
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_SavedCaps;
        // Wrappers, not native pointers, because a wrapper can tell whether its native object
        // still exists.
        std::vector<ScriptingObjectPtr> m_Made;
    };

    TEST_F(TextureExportTests, Texture2DConstructorsChooseFormatFlagsAndColourSpace)
    {
        ScriptTexture2D* plain = Made(ScriptTexture2D::New(4, 4));
        ASSERT_TRUE(TrelmEngine::Object::op_Implicit(plain));
        Texture2D& native = Native<Texture2D>(plain);
        EXPECT_EQ(ScriptTextureFormat::RGBA32, plain->GetFormat());
        // The short constructor asks for a mip chain, while the longer one below turns it off with
        // its last argument.
        EXPECT_EQ(Texture2D::kMipChain, native.GetCreationFlags());
        EXPECT_EQ(1, native.GetStoredColorSpace()) << "sRGB data";
        EXPECT_EQ(4, plain->GetWidth());
        EXPECT_EQ(4, plain->GetHeight());
        EXPECT_TRUE(plain->GetIsReadable());

        ScriptTexture2D* noMips = Made(ScriptTexture2D::New(4, 4, ScriptTextureFormat::RGBA32, false));
        EXPECT_EQ(0u, Native<Texture2D>(noMips).GetCreationFlags());

        // The same call as the first one, so the stored 0 comes from the colour space alone.
        s_ColorSpace = 0; // gamma: the plain format although sRGB is asked
        ScriptTexture2D* gamma = Made(ScriptTexture2D::New(4, 4));
        EXPECT_EQ(0, Native<Texture2D>(gamma).GetStoredColorSpace());
    }

    TEST_F(TextureExportTests, UnsupportedFormatsWarnWhenCompressedElseLeaveNoTexture)
    {
        {
            // Each case has its own capture in its own block, so the count of 1 belongs to one
            // creation.
            TestLogCapture log;
            // No caps bits are set for this format, yet a compressed one is warned about and made
            // anyway, because it can be decompressed.
            ScriptTexture2D* compressed = Made(ScriptTexture2D::New(4, 4, kETC2RGBA8, false));
            ASSERT_EQ(1u, log.Count());
            EXPECT_NE(std::string::npos, log.Messages()[0].find("'TextureFormat(47)' is not supported on this platform. Decompressing")) << log.Messages()[0];
            EXPECT_TRUE(TrelmEngine::Object::op_Implicit(compressed)) << "creation goes on";
            // The texture still reports the format that was asked for, not the one it is
            // decompressed to.
            EXPECT_EQ(kETC2RGBA8, compressed->GetFormat());
        }
        {
            TestLogCapture log;
            // An uncompressed format has no such way out: the constructor logs and stops before a
            // native texture is made.
            ScriptTexture2D* refused = Made(ScriptTexture2D::New(4, 4, ScriptTextureFormat(20), false)); // RGBAFloat, not sampled here
            ASSERT_EQ(1u, log.Count());
            EXPECT_NE(std::string::npos, log.Messages()[0].find("Texture creation failed. 'TextureFormat(20)'")) << log.Messages()[0];
            // The script object itself exists, but without a native one it compares equal to null,
            // and using it raises as a null reference would.
            EXPECT_TRUE(TrelmEngine::Object::op_Equality(refused, nullptr));
            EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { refused->GetFormat(); }));
        }
        // 6 is not a member of the format enumeration at all. That raises, unlike a known format
        // which the device lacks.
        EXPECT_EQ("System.ArgumentException: Failed SupportsTextureFormat; format is not a valid TextureFormat",
                  RaisedBy([&] { Made(ScriptTexture2D::New(4, 4, ScriptTextureFormat(6), false)); }));
    }

    TEST_F(TextureExportTests, RefusedNativeCreationRaisesAndDestroysTheTexture)
    {
        // Taken before the attempt. The native texture is made before its size is checked, so the
        // equal count afterwards shows that the refused one was destroyed.
        const size_t before = LiveCount<Texture2D>();
        // One more than the largest width, so it is the size that fails; the format is one the
        // device supports.
        EXPECT_EQ("TrelmEngine.TrelmException: Failed to create texture because of invalid parameters.",
                  RaisedBy([&] { Made(ScriptTexture2D::New(Texture2D::kMaxSize + 1, 4)); }));
        EXPECT_EQ(before, LiveCount<Texture2D>());
    }

    TEST_F(TextureExportTests, NonReadableTexturesRefusePixelMethodsWithTheirName)
    {
        ScriptTexture2D* texture = Made(ScriptTexture2D::New(4, 4));
        texture->SetName(Tarnix::String::New("Board"));
        // Clears the flag and drops the pixels, which leaves the texture as a script sees one that
        // isn't marked readable.
        Native<Texture2D>(texture).SetIsReadable(false);
        Native<Texture2D>(texture).ReleaseTextureData();
        const std::string expected = "TrelmEngine.TrelmException: Texture 'Board' is not readable, the texture memory can not be accessed from scripts. "
                                     "You can make the texture readable in the Texture Import Settings.";
        // These three calls are stopped with an exception that carries the texture's name.
        EXPECT_EQ(expected, RaisedBy([&] { texture->SetPixel(0, 0, TrelmEngine::Color{1, 0, 0, 1}); }));
        EXPECT_EQ(expected, RaisedBy([&] { texture->Apply(); }));
        EXPECT_EQ(expected, RaisedBy([&] { texture->GetPixelBilinear(0.5f, 0.5f); }));
        TestLogCapture log;
        // The raw bytes behave differently: no exception, but an empty array and one logged error.
        Tarnix::ArrayOf<uint8_t>* bytes = texture->GetRawTextureData();
        ASSERT_NE(nullptr, bytes);
        EXPECT_EQ(0, bytes->GetLength());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player", log.Messages()[0]);
    }

    TEST_F(TextureExportTests, RawDataAndSamplerSettings)
    {
        ScriptTexture2D* texture = Made(ScriptTexture2D::New(4, 2, ScriptTextureFormat::RGBA32, false));
        Tarnix::ArrayOf<uint8_t>* bytes = texture->GetRawTextureData();
        ASSERT_NE(nullptr, bytes);
        // 4 x 2 pixels of 4 bytes are 32 bytes. There is no mip chain, so level 0 is all there is.
        EXPECT_EQ(4 * 2 * 4, bytes->GetLength());
        texture->SetWrapMode(TrelmEngine::TextureWrapMode::Clamp);
        EXPECT_EQ(TrelmEngine::TextureWrapMode::Clamp, texture->GetWrapMode());
        // Setting the one script wrap mode must reach the V axis as well, although the getter
        // reads U.
        EXPECT_EQ(1, Native<Texture2D>(texture).GetSettings().m_WrapV);
        // A texel is one over the size: 1/4 across and 1/2 down.
        const TrelmEngine::Vector2 texel = texture->GetTexelSize();
        EXPECT_FLOAT_EQ(0.25f, texel.x);
        EXPECT_FLOAT_EQ(0.5f, texel.y);
        // A plain texture's width can't be changed after it is made; the setter raises instead of
        // ignoring the value.
        EXPECT_EQ("System.NotImplementedException: The method or operation is not implemented.", RaisedBy([&] { texture->SetWidth(8); }));
    }

    TEST_F(TextureExportTests, WhiteTextureIsTheGeneratedOneOnceMade)
    {
        // Before the generated textures exist the answer is null and not a texture made on demand.
        EXPECT_EQ(nullptr, ScriptTexture2D::GetWhiteTexture());
        CreateGeneratedTextures();
        ScriptTexture2D* white = ScriptTexture2D::GetWhiteTexture();
        ASSERT_NE(nullptr, white);
        EXPECT_EQ(GetWhiteTexture(), &Native<Texture2D>(white));
        // Asking twice gives the same script object, so scripts may compare it by reference.
        EXPECT_EQ(white, ScriptTexture2D::GetWhiteTexture());
        EXPECT_EQ("TrelmWhite", std::string(Native<Texture2D>(white).GetName()));
        ClearGeneratedTextures();
        // Once they are cleared, the answer is null again and not a stale wrapper.
        EXPECT_EQ(nullptr, ScriptTexture2D::GetWhiteTexture());
    }

    TEST_F(TextureExportTests, DescriptorChecksInOrder)
    {
        // One change to a good descriptor and the start of the exception it must raise; an empty
        // text means that it must pass.
        struct Case
        {
            const char* name;
            void (*change)(RenderTextureDescriptor&);
            const char* raised; // prefix
        };
        // The second case breaks format and width at once and expects the format's message, which
        // fixes the order of the checks. The others break one field each: 1, 2, 4 and 8 samples
        // pass while 0, 3 and 16 fail, and depth indices run from 0 to 2.
        const Case cases[] = {
            {"good", [](RenderTextureDescriptor&) {}, ""},
            {"format before width", [](RenderTextureDescriptor& d) { d.width = 0; d.graphicsFormat = ScriptGraphicsFormat(kFormatR8_UNorm); },
             "System.ArgumentException: RenderTextureDesc graphicsFormat must be a supported GraphicsFormat. 5 is not supported."},
            {"width", [](RenderTextureDescriptor& d) { d.width = 0; }, "System.ArgumentException: RenderTextureDesc width"},
            {"height", [](RenderTextureDescriptor& d) { d.height = -1; }, "System.ArgumentException: RenderTextureDesc height"},
            {"volume depth", [](RenderTextureDescriptor& d) { d.volumeDepth = 0; }, "System.ArgumentException: RenderTextureDesc volumeDepth"},
            {"msaa 0", [](RenderTextureDescriptor& d) { d.msaaSamples = 0; }, "System.ArgumentException: RenderTextureDesc msaaSamples"},
            {"msaa 3", [](RenderTextureDescriptor& d) { d.msaaSamples = 3; }, "System.ArgumentException: RenderTextureDesc msaaSamples"},
            {"msaa 16", [](RenderTextureDescriptor& d) { d.msaaSamples = 16; }, "System.ArgumentException: RenderTextureDesc msaaSamples"},
            {"msaa 2", [](RenderTextureDescriptor& d) { d.msaaSamples = 2; }, ""},
            {"msaa 4", [](RenderTextureDescriptor& d) { d.msaaSamples = 4; }, ""},
            {"msaa 8", [](RenderTextureDescriptor& d) { d.msaaSamples = 8; }, ""},
            {"depth index -1", [](RenderTextureDescriptor& d) { d.depthBufferBitsIndex = -1; }, "System.IndexOutOfRangeException"},
            {"depth index 3", [](RenderTextureDescriptor& d) { d.depthBufferBitsIndex = 3; }, "System.IndexOutOfRangeException"},
            {"depth index 0", [](RenderTextureDescriptor& d) { d.depthBufferBitsIndex = 0; }, ""},
        };
        for (const Case& c : cases)
        {
            // A fresh descriptor per case, so one case's change can't reach the next.
            RenderTextureDescriptor descriptor = GoodDescriptor();
            c.change(descriptor);
            const std::string raised = RaisedBy([&] { ScriptRenderTexture::ValidateRenderTextureDesc(descriptor); });
            // Searching backwards from position 0 finds a match only at the very start, which
            // makes this a prefix test.
            EXPECT_EQ(0u, raised.rfind(c.raised, 0)) << c.name << ": " << raised;
            // An empty prefix matches any text, so a case that should pass needs this exact
            // comparison as well.
            if (c.raised[0] == '\0')
            {
                EXPECT_EQ("", raised) << c.name;
            }
        }
        // Index 2 reads back as 24 bits and index 1 as 16.
        RenderTextureDescriptor descriptor = GoodDescriptor();
        EXPECT_EQ(24, descriptor.GetDepthBufferBits());
        descriptor.depthBufferBitsIndex = 1;
        EXPECT_EQ(16, descriptor.GetDepthBufferBits());
    }

    TEST_F(TextureExportTests, RenderTextureConstructors)
    {
        // From a descriptor: no native object when a check fails.
        const size_t before = LiveCount<RenderTexture>();
        RenderTextureDescriptor bad = GoodDescriptor();
        // 3 samples fail the descriptor check, which runs before the native render texture is
        // made; the unchanged live count confirms it.
        bad.msaaSamples = 3;
        ScriptRenderTexture* refused = NewRenderTexture();
        EXPECT_NE("", RaisedBy([&] { refused->Ctor(bad); }));
        EXPECT_EQ(before, LiveCount<RenderTexture>());

        ScriptRenderTexture* described = NewRenderTexture();
        described->Ctor(GoodDescriptor());
        RenderTexture& native = Native<RenderTexture>(described);
        EXPECT_EQ(8, described->GetWidth());
        EXPECT_EQ(4, native.GetDesc().height);
        // The flag marks a native description that came from script code.
        EXPECT_TRUE(native.GetDesc().Has(kRTFlagCreatedFromScript));
        EXPECT_EQ(8, described->GetDescriptor().width);

        // The plain size: render-texture format 7 (the device's default) and read-write mode 0,
        // sRGB in linear space.
        ScriptRenderTexture* plain = NewRenderTexture();
        // Width, height and depth bits: 24 bits become the depth format with stencil, and the
        // colour format is the sRGB one because the test colour space is linear.
        plain->Ctor(16, 8, 24);
        const RenderTextureDesc& desc = Native<RenderTexture>(plain).GetDesc();
        EXPECT_EQ(16, desc.width);
        EXPECT_EQ(8, desc.height);
        EXPECT_EQ(kRTDepth24Stencil, desc.depthFormat);
        EXPECT_EQ(int32_t(kFormatRGBA8_SRGB), desc.colorFormat);
        EXPECT_TRUE(desc.Has(kRTFlagSRGB));

        // In gamma space the same constructor picks the plain format, and 16 depth bits give the
        // format without stencil.
        s_ColorSpace = 0;
        ScriptRenderTexture* gamma = NewRenderTexture();
        gamma->Ctor(16, 8, 16);
        EXPECT_EQ(int32_t(kFormatRGBA8_UNorm), Native<RenderTexture>(gamma).GetDesc().colorFormat);
        EXPECT_EQ(kRTDepth16, Native<RenderTexture>(gamma).GetDesc().depthFormat);

        // An unrenderable graphics format: logged, no native object.
        TestLogCapture log;
        ScriptRenderTexture* unrenderable = NewRenderTexture();
        // This format's caps word is zero, so it can't be rendered to. The constructor logs once
        // and returns without raising, and the object then compares equal to null.
        unrenderable->Ctor(4, 4, 0, ScriptGraphicsFormat(kFormatR8_UNorm));
        EXPECT_EQ(1u, log.Count());
        EXPECT_TRUE(TrelmEngine::Object::op_Equality(unrenderable, nullptr));
    }

    TEST_F(TextureExportTests, CopyingADestroyedRenderTextureRaisesArgumentNull)
    {
        ScriptRenderTexture* source = NewRenderTexture();
        source->Ctor(GoodDescriptor());
        ScriptRenderTexture* copy = NewRenderTexture();
        // While the source lives, the copy takes over its size.
        copy->Ctor(source);
        EXPECT_EQ(8, copy->GetWidth());
        ::Object::DestroyObject(static_cast<::Object*>(source->GetNativePointer()));
        // The script reference isn't null, but its native object is gone, and the copy constructor
        // treats that like a missing argument.
        EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: textureToCopy",
                  RaisedBy([&] { NewRenderTexture()->Ctor(source); }));
    }

    TEST_F(TextureExportTests, RenderTextureSettersAfterCreationAreRefused)
    {
        ScriptRenderTexture* texture = NewRenderTexture();
        texture->Ctor(GoodDescriptor());
        RenderTexture& native = Native<RenderTexture>(texture);
        // The description is fixed once the render texture has been created on the device; the
        // setters below test this state.
        ASSERT_TRUE(native.Create());
        TestLogCapture log;
        texture->SetWidth(32);
        // The setter logs and keeps the old width, without an exception.
        EXPECT_EQ(8, texture->GetWidth());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Setting width of already created render texture is not supported!", log.Messages()[0]);
        // The depth is refused in the same way: it stays at the 24-bit format the descriptor asked
        // for with index 2.
        texture->SetDepth(0);
        EXPECT_EQ(kRTDepth24Stencil, native.GetDesc().depthFormat);

        // A refused descriptor still marks the texture as described by script code.
        RenderTextureDesc unmarked = native.GetDesc();
        unmarked.Set(kRTFlagCreatedFromScript, false);
        native.Release();
        native.SetRenderTextureDesc(unmarked);
        ASSERT_TRUE(native.Create());
        // Confirms the starting point, without which the last check of this test would prove
        // nothing.
        ASSERT_FALSE(native.GetDesc().Has(kRTFlagCreatedFromScript));
        RenderTextureDescriptor wider = GoodDescriptor();
        wider.width = 64;
        // The new width of 64 is refused because the texture is created again, yet the script mark
        // is set.
        texture->SetRenderTextureDescriptor(wider);
        EXPECT_EQ(8, texture->GetWidth());
        EXPECT_TRUE(native.GetDesc().Has(kRTFlagCreatedFromScript));
    }

    TEST_F(TextureExportTests, SystemInfoAndTheFormatUtility)
    {
        EXPECT_TRUE(TrelmEngine::SystemInfo::SupportsTextureFormat(ScriptTextureFormat::RGBA32));
        EXPECT_EQ("System.ArgumentException: Failed SupportsTextureFormat; format is not a valid TextureFormat",
                  RaisedBy([] { TrelmEngine::SystemInfo::SupportsTextureFormat(ScriptTextureFormat(999)); }));
        // The native form of the query answers false for an unknown number, while the public one
        // above raises.
        EXPECT_EQ("", RaisedBy([] { EXPECT_FALSE(TrelmEngine::SystemInfo::SupportsTextureFormatNative(ScriptTextureFormat(999))); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([] { TrelmEngine::SystemInfo::IsValidEnumValue(nullptr); }));
        // 35 is a gap in the texture formats and 71 is a member. The value is boxed because the
        // check reads the enumeration's type along with its number.
        EXPECT_FALSE(TrelmEngine::SystemInfo::IsValidEnumValue(Tarnix::Box(ScriptTextureFormat(35))));
        EXPECT_TRUE(TrelmEngine::SystemInfo::IsValidEnumValue(Tarnix::Box(ScriptTextureFormat(71))));
        EXPECT_EQ(1, TrelmEngine::SystemInfo::GetDeviceType());
        EXPECT_EQ(0, TrelmEngine::SystemInfo::GetOperatingSystemFamily());
        // This answer is the default format that SetUp put into the caps.
        EXPECT_EQ(ScriptGraphicsFormat(kFormatRGBA8_UNorm), TrelmEngine::SystemInfo::GetGraphicsFormat(TrelmEngine::Experimental::Rendering::DefaultFormat::LDR));

        // Every number outside 0-150 reads entry 0 (not sRGB), negative ones included.
        for (int32_t format : {-1, 151, INT32_MIN, INT32_MAX})
            EXPECT_FALSE(GraphicsFormatUtility::IsSRGBFormat(ScriptGraphicsFormat(format))) << format;
        EXPECT_TRUE(GraphicsFormatUtility::IsSRGBFormat(ScriptGraphicsFormat(kFormatRGBA8_SRGB)));

        // Numbers taken from the compressed formats, several of them at the edge of a run.
        for (int32_t format : {10, 24, 34, 41, 53, 64, 71})
            EXPECT_TRUE(GraphicsFormatUtility::IsCompressedFormat(ScriptTextureFormat(format))) << format;
        // These include close neighbours of the list above: 35 after 34, 40 before 41, 54 after 53
        // and 72 after 71.
        for (int32_t format : {4, 13, 35, 40, 54, 72})
            EXPECT_FALSE(GraphicsFormatUtility::IsCompressedFormat(ScriptTextureFormat(format))) << format;

        // sRGB is asked for in both calls, and the colour space alone decides whether it is
        // granted.
        s_ColorSpace = 0;
        EXPECT_EQ(ScriptGraphicsFormat(kFormatRGBA8_UNorm), GraphicsFormatUtility::GetGraphicsFormat(ScriptTextureFormat::RGBA32, true)) << "gamma: plain";
        s_ColorSpace = 1;
        EXPECT_EQ(ScriptGraphicsFormat(kFormatRGBA8_SRGB), GraphicsFormatUtility::GetGraphicsFormat(ScriptTextureFormat::RGBA32, true));
    }

    TEST_F(TextureExportTests, TheRenderTextureFormsFollowTheReadWriteModeAndTheColourSpace)
    {
        using ReadWrite = TrelmEngine::RenderTextureReadWrite;
        using TrelmEngine::RenderTextureFormat;
        const ScriptGraphicsFormat plain = ScriptGraphicsFormat(kFormatRGBA8_UNorm), sRGB = ScriptGraphicsFormat(kFormatRGBA8_SRGB);
        struct Case
        {
            int colorSpace;
            ReadWrite mode;
            ScriptGraphicsFormat expected;
        };
        // The default mode follows the colour space, the linear mode gives the plain format in
        // both, and the sRGB mode works in linear space.
        const Case cases[] = {
            {0, ReadWrite::Default, plain}, {1, ReadWrite::Default, sRGB}, {0, ReadWrite::Linear, plain}, {1, ReadWrite::Linear, plain},
            {1, ReadWrite::sRGB, sRGB},
            {0, ReadWrite::sRGB, plain}, // the engine grants sRGB only in linear space
        };
        for (const Case& c : cases)
        {
            // Set before the query, because the hook reads the variable when the format is worked
            // out.
            s_ColorSpace = c.colorSpace;
            EXPECT_EQ(c.expected, GraphicsFormatUtility::GetGraphicsFormat(RenderTextureFormat::Default, c.mode)) << c.colorSpace << " " << int(c.mode);
        }
        // The flag form asks the engine directly.
        s_ColorSpace = 1;
        // With a plain flag instead of a mode, true gives sRGB in linear space and false gives the
        // plain format.
        EXPECT_EQ(sRGB, GraphicsFormatUtility::GetGraphicsFormat(RenderTextureFormat::Default, true));
        EXPECT_EQ(plain, GraphicsFormatUtility::GetGraphicsFormat(RenderTextureFormat::Default, false));
    }

    TEST_F(TextureExportTests, SystemInfoTextsComeFromThePlatformAndNullStaysNull)
    {
        // The hooks are global, so a copy is kept to restore at the end, and the changed set
        // starts from it so that the other platform calls keep working.
        const PlatformHooks saved = GetPlatformHooks();
        PlatformHooks calls = saved;
        calls.systemInfo.operatingSystem = [] { return "iOS 13.0"; };
        // A platform without an identifier returns null, and the script must see null and not an
        // empty string.
        calls.systemInfo.deviceUniqueIdentifier = []() -> const char* { return nullptr; };
        calls.systemInfo.deviceName = [] { return "Host"; };
        calls.systemInfo.deviceModel = [] { return "iPhone10,3"; };
        SetPlatformHooks(calls);
        EXPECT_EQ("iOS 13.0", Tarnix::Utf8Of(TrelmEngine::SystemInfo::GetOperatingSystem()));
        EXPECT_EQ(nullptr, TrelmEngine::SystemInfo::GetDeviceUniqueIdentifier());
        EXPECT_EQ("Host", Tarnix::Utf8Of(TrelmEngine::SystemInfo::GetDeviceName()));
        EXPECT_EQ("iPhone10,3", Tarnix::Utf8Of(TrelmEngine::SystemInfo::GetDeviceModel()));
        // The checks above are ones that don't stop the test on failure, so this restore is
        // reached even when one of them fails.
        SetPlatformHooks(saved);
    }

    TEST_F(TextureExportTests, ReadWriteModesAndDepthBitsBeforeCreation)
    {
        using ReadWrite = TrelmEngine::RenderTextureReadWrite;
        struct Case
        {
            int colorSpace;
            ReadWrite mode;
            bool sRGB;
        };
        const Case cases[] = {
            {1, ReadWrite::Default, true}, {0, ReadWrite::Default, false}, {1, ReadWrite::sRGB, true},
            {0, ReadWrite::sRGB, false}, // sRGB counts only in linear space
            {1, ReadWrite::Linear, false},
        };
        for (const Case& c : cases)
        {
            s_ColorSpace = c.colorSpace;
            ScriptRenderTexture* texture = NewRenderTexture();
            // The mode is the last argument. The flag and the colour format are checked together,
            // because both must tell the same story about sRGB.
            texture->Ctor(4, 4, 0, TrelmEngine::RenderTextureFormat::Default, c.mode);
            const RenderTextureDesc& desc = Native<RenderTexture>(texture).GetDesc();
            EXPECT_EQ(c.sRGB, desc.Has(kRTFlagSRGB)) << int(c.mode) << " in colour space " << c.colorSpace;
            EXPECT_EQ(int32_t(c.sRGB ? kFormatRGBA8_SRGB : kFormatRGBA8_UNorm), desc.colorFormat) << int(c.mode) << " in colour space " << c.colorSpace;
        }

        ScriptRenderTexture* texture = NewRenderTexture();
        // Not created on the device, so the depth may still be changed in the loop below.
        texture->Ctor(4, 4, 0);
        const RenderTexture& native = Native<RenderTexture>(texture);
        // More than 16 bits give the 24-bit format with stencil, 1 to 16 bits give the 16-bit one,
        // and zero or less gives none. So 17 already moves up and 1 still counts as a depth
        // buffer.
        const std::pair<int32_t, int32_t> depths[] = {{24, kRTDepth24Stencil}, {32, kRTDepth24Stencil}, {16, kRTDepth16}, {1, kRTDepth16},
                                                      {17, kRTDepth24Stencil}, {0, kRTDepthNone}, {-5, kRTDepthNone}};
        for (const auto& [bits, format] : depths)
        {
            // The same texture is used throughout, which also shows that the depth can be taken
            // away and given back.
            texture->SetDepth(bits);
            EXPECT_EQ(format, native.GetDesc().depthFormat) << bits;
        }
    }

    TEST_F(TextureExportTests, EnumerationCheckKnowsOnlyTheFormatEnumerations)
    {
        using namespace TrelmEngine::Experimental::Rendering;
        // 150 is the last graphics format and 151 the first number past it.
        EXPECT_TRUE(TrelmEngine::SystemInfo::IsValidEnumValue(Tarnix::Box(ScriptGraphicsFormat(150))));
        EXPECT_FALSE(TrelmEngine::SystemInfo::IsValidEnumValue(Tarnix::Box(ScriptGraphicsFormat(151))));
        EXPECT_FALSE(TrelmEngine::SystemInfo::IsValidEnumValue(Tarnix::Box(DefaultFormat(2))));
        EXPECT_TRUE(TrelmEngine::SystemInfo::IsValidEnumValue(Tarnix::Box(FormatUsage(13))));
        // Numbers that aren't texture formats: zero, gaps between the members and 72, which
        // follows the last one accepted above.
        for (int32_t format : {0, 6, 8, 11, 23, 35, 40, 72})
            EXPECT_FALSE(TrelmEngine::SystemInfo::IsValidEnumValue(Tarnix::Box(ScriptTextureFormat(format)))) << format;
        // For an enumeration it holds no members of, the check raises; false would wrongly say
        // that the value is invalid.
        EXPECT_EQ("System.ArgumentException: The value is not of an enumeration whose members are known",
                  RaisedBy([] { TrelmEngine::SystemInfo::IsValidEnumValue(Tarnix::Box(TrelmEngine::TextureWrapMode::Clamp)); }));
    }

    TEST_F(TextureExportTests, ArrayAndVolumeTexturesStopAtARefusedFormat)
    {
        TestLogCapture log;
        // Not registered for TearDown, because a constructor that stops at the format never makes
        // a native object.
        auto* volume = static_cast<TrelmEngine::Texture3D*>(TrelmEngine::Texture3D::StaticClass()->NewObject());
        volume->Ctor(4, 4, 4, ScriptTextureFormat(20), false);
        auto* array = static_cast<TrelmEngine::Texture2DArray*>(TrelmEngine::Texture2DArray::StaticClass()->NewObject());
        // The volume is refused by its texture format and the array by its graphics format, so the
        // two messages name different enumerations.
        array->Ctor(4, 4, 2, ScriptGraphicsFormat(kFormatR8_UNorm), TrelmEngine::Experimental::Rendering::TextureCreationFlags::None);
        ASSERT_EQ(2u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("'TextureFormat(20)' is not supported")) << log.Messages()[0];
        EXPECT_NE(std::string::npos, log.Messages()[1].find("'GraphicsFormat(5)' is not supported for FormatUsage(0)")) << log.Messages()[1];
        // Both constructors return normally, and the missing native object shows through the
        // comparison with null.
        EXPECT_TRUE(TrelmEngine::Object::op_Equality(volume, nullptr));
        EXPECT_TRUE(TrelmEngine::Object::op_Equality(array, nullptr));
    }

    // Each kind binds its native texture of the asked size; a refused one raises with its class's
    // message and leaves no object behind (it is destroyed, as a refused 2-D texture is).
    TEST_F(TextureExportTests, CubeVolumeAndArrayTexturesBindOrLeaveNoObject)
    {
        using TrelmEngine::Experimental::Rendering::TextureCreationFlags;
        // The device must claim these texture kinds and limits; otherwise creation would be
        // refused for reasons this test isn't about.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has3DTextures = caps.has2DArrayTextures = caps.hasCubeArrayTextures = true;
        caps.maxTextureArraySlices = 64;
        caps.maxCubeMapSize = 2048;
        const ScriptGraphicsFormat rgba = ScriptGraphicsFormat(kFormatRGBA8_UNorm);
        // Registered before the constructor runs, so the native texture is destroyed in TearDown
        // once it is bound.
        auto* cube = Made(static_cast<TrelmEngine::Cubemap*>(TrelmEngine::Cubemap::StaticClass()->NewObject()));
        cube->Ctor(8, rgba, TextureCreationFlags::None);
        EXPECT_EQ(8, Native<Cubemap>(cube).GetDataWidth());
        auto* volume = Made(static_cast<TrelmEngine::Texture3D*>(TrelmEngine::Texture3D::StaticClass()->NewObject()));
        volume->Ctor(4, 2, 8, rgba, TextureCreationFlags::None);
        EXPECT_EQ(8, Native<Texture3D>(volume).GetDepth());
        auto* array = Made(static_cast<TrelmEngine::Texture2DArray*>(TrelmEngine::Texture2DArray::StaticClass()->NewObject()));
        // The one texture here with a mip chain; its level count must be above 1, which shows that
        // the flag gets through to the native side.
        array->Ctor(4, 4, 3, rgba, TextureCreationFlags::MipChain);
        EXPECT_EQ(3, Native<Texture2DArray>(array).GetSliceCount());
        EXPECT_GT(Native<Texture2DArray>(array).GetMipmapCount(), 1);
        auto* cubes = Made(static_cast<TrelmEngine::CubemapArray*>(TrelmEngine::CubemapArray::StaticClass()->NewObject()));
        cubes->Ctor(4, 2, rgba, TextureCreationFlags::None);
        EXPECT_EQ(4, Native<CubemapArray>(cubes).GetDataWidth());
        // Each kind answers isReadable from its own native texture, as it stands now.
        TrelmEngine::Texture* const kinds[4] = {cube, volume, array, cubes};
        for (TrelmEngine::Texture* texture : kinds)
            EXPECT_TRUE(texture->GetIsReadable());
        // Two of the four are changed on the native side, so an answer remembered from creation or
        // shared between kinds would break the alternating pattern below.
        Native<Cubemap>(cube).SetIsReadable(false);
        Native<Texture2DArray>(array).SetIsReadable(false);
        EXPECT_EQ((std::vector<bool>{false, true, false, true}),
                  (std::vector<bool>{cube->GetIsReadable(), volume->GetIsReadable(), array->GetIsReadable(), cubes->GetIsReadable()}));

        // Counted after the good textures were made, so these stay in both counts and only a
        // refused texture could add to the second.
        const size_t counts[4] = { LiveCount<Cubemap>(), LiveCount<Texture3D>(), LiveCount<Texture2DArray>(), LiveCount<CubemapArray>() };
        TestLogCapture log;
        EXPECT_EQ("TrelmEngine.TrelmException: Failed to create cubemap because of invalid parameters.", RaisedBy([&] {
            // A size of 100000 is far above the cube map limit of 2048 set above.
            Made(static_cast<TrelmEngine::Cubemap*>(TrelmEngine::Cubemap::StaticClass()->NewObject()))->Ctor(100000, rgba, TextureCreationFlags::None);
        }));
        EXPECT_EQ("TrelmEngine.TrelmException: Failed to create texture because of invalid parameters.", RaisedBy([&] {
            Made(static_cast<TrelmEngine::Texture3D*>(TrelmEngine::Texture3D::StaticClass()->NewObject()))->Ctor(4096, 4, 4, rgba, TextureCreationFlags::None);
        }));
        EXPECT_EQ("TrelmEngine.TrelmException: Failed to create 2D array texture because of invalid parameters.", RaisedBy([&] {
            // An array of zero slices is refused although its width and height are fine. The cube
            // array below is likewise asked for zero cubes.
            Made(static_cast<TrelmEngine::Texture2DArray*>(TrelmEngine::Texture2DArray::StaticClass()->NewObject()))->Ctor(4, 4, 0, rgba, TextureCreationFlags::None);
        }));
        EXPECT_EQ("TrelmEngine.TrelmException: Failed to create cubemap array because of invalid parameters.", RaisedBy([&] {
            Made(static_cast<TrelmEngine::CubemapArray*>(TrelmEngine::CubemapArray::StaticClass()->NewObject()))->Ctor(4, 0, rgba, TextureCreationFlags::None);
        }));
        // Taken after all four refusals and compared kind by kind, so a failure names the class
        // that kept its texture.
        const size_t after[4] = { LiveCount<Cubemap>(), LiveCount<Texture3D>(), LiveCount<Texture2DArray>(), LiveCount<CubemapArray>() };
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(counts[kind], after[kind]) << "kind " << kind << " left its refused texture";
        // One logged error per refusal, in addition to the exception: the log gives the reason,
        // while the exception's text stays general.
        EXPECT_EQ(4u, log.Errors().size()) << "each class says why it refused";
    }
}
