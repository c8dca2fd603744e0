// TrelmEngine.Texture2D's pixel calls, resolved as script code resolves them, on native 2-D
// textures over the recording device: the pixel access's texts and wrap rule, the rectangle
// writer on a shared store, read-back clipping, its flip and mip flags, the upload, and the
// refusal of a null or destroyed texture.
#include "Platform/Tarnix/Array.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Scripts/Engine/Core/Color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Named, not anonymous: the test files of this program share batches.
namespace Texture2DPixelsExportTest
{
    using ExportTest::RaisedBy;
    using ExportTest::Resolve;

    // A byte instead of bool lets the tests pass 2 and check that it is taken as true.
    typedef unsigned char NativeBool;
    // These types repeat the parameter lists of the bound functions. Resolving goes by text alone,
    // so a type that drifts from its binding would still compile and then call with the wrong
    // arguments.
    typedef void SetPixelCall(ScriptingObjectPtr, int32_t, int32_t, int32_t, const ColorRGBAf*);
    typedef void GetPixelBilinearCall(ScriptingObjectPtr, int32_t, float, float, ColorRGBAf*);
    typedef void SetPixelsCall(ScriptingObjectPtr, int32_t, int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t, int32_t);
    typedef void ReadPixelsCall(ScriptingObjectPtr, const Rectf*, int32_t, int32_t, NativeBool);
    typedef void ApplyCall(ScriptingObjectPtr, NativeBool, NativeBool);

    SetPixelCall* SetPixelImpl()
    {
        return Resolve<SetPixelCall>("TrelmEngine.Texture2D::SetPixelImpl_Injected(System.Int32,System.Int32,System.Int32,TrelmEngine.Color&)");
    }
    GetPixelBilinearCall* GetPixelBilinearImpl()
    {
        return Resolve<GetPixelBilinearCall>("TrelmEngine.Texture2D::GetPixelBilinearImpl_Injected(System.Int32,System.Single,System.Single,TrelmEngine.Color&)");
    }
    SetPixelsCall* SetPixelsImpl()
    {
        return Resolve<SetPixelsCall>(
            "TrelmEngine.Texture2D::SetPixelsImpl(System.Int32,System.Int32,System.Int32,System.Int32,TrelmEngine.Color[],System.Int32,System.Int32)");
    }
    ReadPixelsCall* ReadPixelsImpl() { return Resolve<ReadPixelsCall>("TrelmEngine.Texture2D::ReadPixelsImpl_Injected(TrelmEngine.Rect&,System.Int32,System.Int32,System.Boolean)"); }
    ApplyCall* ApplyImpl() { return Resolve<ApplyCall>("TrelmEngine.Texture2D::ApplyImpl(System.Boolean,System.Boolean)"); }

    const ColorRGBAf kRed(1, 0, 0, 1);

    // Runs each test on a recording device with widened caps, and puts the global device and caps
    // back afterwards.
    class Texture2DPixelsExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // The caps are global, so they are copied before the first change below and restored
            // from this copy in TearDown.
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            // Sets bit 0 for each format and leaves the other bits alone. The read-back bit, 1 <<
            // 8, is granted by the tests that need it.
            for (uint32_t& word : GetGraphicsCaps().formatCaps)
                word |= 1u;
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            // Textures are looked up by id because a test may already have destroyed one; its id
            // then finds nothing, where a stored pointer would dangle. This runs while the
            // recording device is still set.
            for (int32_t id : m_Textures)
                if (Object* texture = Object::IDToPointer(id))
                    Object::DestroyObject(texture);
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
            Fixture::TearDown();
        }

        // A named texture whose pixels are all zero bytes; destroyed after the test.
        Texture2D& Make(int width, int height, int format, int mipCount = 1)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            // Recorded before initialisation, so a texture whose initialisation fails is still
            // destroyed.
            m_Textures.push_back(texture->GetInstanceID());
            // A mip count of 1 makes a single level without the chain flag; -1 asks for the whole
            // chain, so 4 x 4 gets levels of 4, 2 and 1.
            EXPECT_TRUE(texture->InitTexture(width, height, format, mipCount != 1 ? Texture2D::kMipChain : 0, 1, mipCount, nullptr));
            texture->SetName("tex");
            SharedTextureData* store = texture->GetSharedTextureData();
            // Clears the whole store, lower mip levels included, so a later nonzero byte in a test
            // must come from that test.
            std::memset(store->GetData(), 0, store->GetDataSize());
            return *texture;
        }

        // Asks for the store on each call, because a write to a texture that shares its store
        // gives it another one and an older pointer would show the wrong pixels.
        static const uint8_t* Pixels(Texture2D& texture) { return texture.GetSharedTextureData()->GetData(); }

        // Builds the array as a script object, since the binding takes a script array and not a
        // native buffer.
        static Tarnix::ArrayOf<TrelmEngine::Color>* Colors(int count, TrelmEngine::Color color)
        {
            Tarnix::ArrayOf<TrelmEngine::Color>* colors = Tarnix::ArrayOf<TrelmEngine::Color>::New(count);
            for (TrelmEngine::Color& element : *colors)
                element = color;
            return colors;
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
        // Holds ids, not pointers, for the lookup in TearDown.
        std::vector<int32_t> m_Textures;
    };

TEST_F(Texture2DPixelsExportTests, SetPixelFollowsTheWrapModeAndRefusesAnUndefinedImage)
{
    struct Case { int wrap; int expectedX; };
    // Column -1 of a 4-wide row is column 3 when repeated and column 0 when clamped.
    for (const Case& c : {Case{TextureSettings::kWrapRepeat, 3}, Case{TextureSettings::kWrapClamp, 0}})
    {
        Texture2D& texture = Make(4, 1, kTexFormatRGBA8);
        texture.GetSettingsForWriting().m_WrapU = c.wrap;
        SetPixelImpl()(WrapperOf(&texture), 0, -1, 0, &kRed);
        // Each pixel takes 4 bytes with red first, so x * 4 is its red byte. Checking all four
        // columns also shows that no other pixel was touched.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(x == c.expectedX ? 255 : 0, Pixels(texture)[x * 4]) << "wrap " << c.wrap << " x " << x;
    }

    Texture2D& texture = Make(4, 4, kTexFormatRGBA8);
    TestLogCapture log;
    // The texture has one image, number 0, so image 1 is the first undefined one and the logged
    // range runs from 0 to 0.
    SetPixelImpl()(WrapperOf(&texture), 1, 0, 0, &kRed);
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ("SetPixel called on an undefined image (valid values are 0 - 0", log.Errors()[0]);
    EXPECT_EQ(0, Pixels(texture)[0]);
}

TEST_F(Texture2DPixelsExportTests, GetPixelBilinearSamplesTheCopyAndAnswersWhiteWhenItCannotBeRead)
{
    Texture2D& texture = Make(2, 2, kTexFormatRGBA8);
    // All 16 bytes (2 x 2 pixels of 4 bytes) are equal, so the result is 128/255 whatever weights
    // the sample position gives.
    std::memset(texture.GetSharedTextureData()->GetData(), 0x80, 16);
    ColorRGBAf sample(0, 0, 0, 0);
    GetPixelBilinearImpl()(WrapperOf(&texture), 0, 0.3f, 0.7f, &sample);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, sample.r);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, sample.a);

    Texture2D& unreadable = Make(4, 4, kTexFormatRGBA8);
    // With the pixel store gone and the flag cleared, the sample has nothing to read and must
    // answer white.
    unreadable.ReleaseTextureData();
    unreadable.SetIsReadable(false);
    TestLogCapture log;
    GetPixelBilinearImpl()(WrapperOf(&unreadable), 0, 0.5f, 0.5f, &sample);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), sample);
    // This texture is readable, so the refusal here comes from the image number alone.
    GetPixelBilinearImpl()(WrapperOf(&texture), 2, 0.5f, 0.5f, &sample);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), sample);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("Texture 'tex' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the "
              "Texture Import Settings.",
        errors[0]);
    EXPECT_EQ("GetPixelBilinear called on an undefined image (valid values are 0 - 0", errors[1]);
}

TEST_F(Texture2DPixelsExportTests, SetPixelsWritesTheArrayIntoTheLevelAndLeavesATextureSharingTheStoreUnchanged)
{
    Texture2D& first = Make(2, 2, kTexFormatRGBA8);
    std::memset(first.GetSharedTextureData()->GetData(), 7, 16);
    Texture2D& second = Make(2, 2, kTexFormatRGBA8);
    // Both textures now use one store filled with 7, and the write to the first must not show in
    // the second.
    ASSERT_TRUE(second.SetSharedTextureData(first.GetSharedTextureData()));
    SetPixelsImpl()(WrapperOf(&first), 0, 0, 2, 2, Colors(4, TrelmEngine::Color::GetRed()), 0, 0);
    // The write gave the first texture a store of its own. Byte 12 starts pixel (1, 1), as (1 * 2
    // + 1) * 4 = 12: red there, still 7 in the other texture.
    EXPECT_NE(first.GetSharedTextureData(), second.GetSharedTextureData());
    EXPECT_EQ(255, Pixels(first)[12]);
    EXPECT_EQ(7, Pixels(second)[12]);

    // A level of the chain, addressed by the mip argument; bad levels and images are refused.
    Texture2D& mipped = Make(4, 4, kTexFormatRGBA8, -1);
    // Level 1 of a 4 x 4 texture is 2 x 2, so the white pixel at (1, 1) is the last one: row 1,
    // byte 4.
    SetPixelsImpl()(WrapperOf(&mipped), 1, 1, 1, 1, Colors(1, TrelmEngine::Color::GetWhite()), 1, 0);
    ImageReference level1;
    ASSERT_TRUE(mipped.GetImageReference(level1, 0, 1));
    EXPECT_EQ(255, level1.GetRowPtr(1)[4]);
    EXPECT_EQ(0, level1.GetRowPtr(0)[0]);
    TestLogCapture log;
    // The chain has levels 0 to 2, so 5 is out of range. The next two calls fail on image 1 and on
    // three colours for a 2 x 2 rectangle.
    SetPixelsImpl()(WrapperOf(&mipped), 0, 0, 1, 1, Colors(1, TrelmEngine::Color::GetRed()), 5, 0);
    SetPixelsImpl()(WrapperOf(&mipped), 0, 0, 1, 1, Colors(1, TrelmEngine::Color::GetRed()), 0, 1);
    SetPixelsImpl()(WrapperOf(&mipped), 0, 0, 2, 2, Colors(3, TrelmEngine::Color::GetRed()), 0, 0);
    // A null array writes nothing and logs nothing, which is why four calls leave three errors.
    SetPixelsImpl()(WrapperOf(&mipped), 0, 0, 1, 1, nullptr, 0, 0);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(3u, errors.size());
    EXPECT_EQ("Invalid mip level", errors[0]);
    EXPECT_EQ("SetPixels called on an undefined image (valid values are 0 - 0", errors[1]);
    EXPECT_EQ("Array size must be at least width*height", errors[2]);
    // Neither the refused calls nor the earlier level 1 write changed level 0.
    EXPECT_EQ(0, Pixels(mipped)[0]);
}

TEST_F(Texture2DPixelsExportTests, ReadPixelsClipsANegativeSourceAndNamesAFormatItCannotRead)
{
    Texture2D& texture = Make(128, 8, kTexFormatRGBA8);
    // Bit 8 of the format's caps word lets the read-back accept this format. The half-float format
    // below isn't given it.
    GetGraphicsCaps().formatCaps[GetGraphicsFormat(kTexFormatRGBA8, false)] |= 1u << 8;
    m_Device.BeginFrame();
    // Drops the calls recorded so far, so the first one listed afterwards is the read-back.
    m_Device.ClearCalls();
    const Rectf source(-10.0f, 0.0f, 100.0f, 4.0f);
    ReadPixelsImpl()(WrapperOf(&texture), &source, 0, 0, 0);
    ASSERT_EQ(1, m_Device.Count("ReadPixels"));
    // The source spans columns -10 to 90. The 10 left of the target are cut off, leaving 90 from
    // column 0.
    EXPECT_EQ("ReadPixels 0 0 90 4 0 0", m_Device.Calls()[0]);

    Texture2D& unreadable = Make(8, 8, kTexFormatRGBA16Float);
    const Rectf whole(0.0f, 0.0f, 8.0f, 8.0f);
    TestLogCapture log;
    ReadPixelsImpl()(WrapperOf(&unreadable), &whole, 0, 0, 0);
    // Column 128 is the first one past the right edge of a 128-wide texture, so no part of the
    // rectangle fits.
    ReadPixelsImpl()(WrapperOf(&texture), &whole, 128, 0, 0);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("Texture2D: Unsupported texture format for ReadPixels (RGBA16 SFloat, 17). Use SystemInfo.IsFormatSupported(format, "
              "FormatUsage.ReadPixels) to check supported formats",
        errors[0]);
    EXPECT_EQ("Trying to read pixels out of bounds", errors[1]);
    // The count is still 1: both refusals came before the device was asked.
    EXPECT_EQ(1, m_Device.Count("ReadPixels"));
    m_Device.EndFrame();
}

TEST_F(Texture2DPixelsExportTests, ReadPixelsFlipsWithTheDevicesProjectionFlipAndRebuildsMipsWhenAsked)
{
    GetGraphicsCaps().formatCaps[GetGraphicsFormat(kTexFormatRGBA8, false)] |= 1u << 8;
    m_Device.BeginFrame();
    struct Case { bool invert; NativeBool rebuild; int expectedRow0; int expectedLevel1; };
    // Rows 0 and 1 hold 10 and 20 (the recording device's read-back writes nothing), so a flip
    // shows as the rows swapped; the 1 x 1 level 1 becomes their average on a rebuild.
    const Case cases[] = {
        {false, 0, 10, 0},
        {true, 0, 20, 0},
        {false, 1, 10, 15},
        {true, 2, 20, 15},
    };
    // The last case passes 2 as the rebuild flag and expects the same average as 1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "invert " << c.invert << " rebuild " << int(c.rebuild));
        // The full chain of a 2 x 2 texture is level 0 and a 1 x 1 level 1, which starts as zero.
        Texture2D& texture = Make(2, 2, kTexFormatRGBA8, -1);
        uint8_t* pixels = texture.GetSharedTextureData()->GetData();
        // A row is 2 pixels of 4 bytes, so bytes 0 to 7 are row 0 and 8 to 15 are row 1.
        std::memset(pixels, 10, 8);
        std::memset(pixels + 8, 20, 8);
        m_Device.SetInvertProjectionMatrix(c.invert);
        const Rectf source(0.0f, 0.0f, 2.0f, 2.0f);
        ReadPixelsImpl()(WrapperOf(&texture), &source, 0, 0, c.rebuild);
        // Fetched again after the call, so the check doesn't depend on the store having stayed the
        // same.
        pixels = texture.GetSharedTextureData()->GetData();
        EXPECT_EQ(c.expectedRow0, pixels[0]);
        // The other row must hold the other value, which tells a swap from one row copied over
        // both.
        EXPECT_EQ(c.expectedRow0 == 10 ? 20 : 10, pixels[8]);
        ImageReference level1;
        ASSERT_TRUE(texture.GetImageReference(level1, 0, 1));
        // A rebuild gives (10 + 10 + 20 + 20) / 4 = 15, the same with or without the flip; 0 means
        // the level was left alone.
        EXPECT_EQ(c.expectedLevel1, level1.GetImageData()[0]);
    }
    m_Device.SetInvertProjectionMatrix(false);
    m_Device.EndFrame();
}

TEST_F(Texture2DPixelsExportTests, ReadPixelsTakesWildRectanglesWithoutUndefinedConversions)
{
    Texture2D& texture = Make(8, 8, kTexFormatRGBA8);
    GetGraphicsCaps().formatCaps[GetGraphicsFormat(kTexFormatRGBA8, false)] |= 1u << 8;
    m_Device.BeginFrame();
    m_Device.ClearCalls();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The width saturates to the highest int and the height becomes 3, so from the lowest int the
    // rectangle ends far below row 0.
    const Rectf wild(nan, -1.0e30f, 1.0e30f, 3.9f);
    ReadPixelsImpl()(WrapperOf(&texture), &wild, 0, 0, 0);
    // x reads as 0, y as the lowest int, which empties the rectangle: nothing is read.
    EXPECT_EQ(0, m_Device.Count("ReadPixels"));
    // Each part is cut toward zero: 1.9 to 1, 0.5 to 0, 2.7 to 2 and 3.9 to 3.
    const Rectf fractional(1.9f, 0.5f, 2.7f, 3.9f);
    ReadPixelsImpl()(WrapperOf(&texture), &fractional, 0, 0, 0);
    ASSERT_EQ(1, m_Device.Count("ReadPixels"));
    EXPECT_EQ("ReadPixels 1 0 2 3 0 0", m_Device.Calls()[0]);
    m_Device.EndFrame();
}

TEST_F(Texture2DPixelsExportTests, ApplyUploadsAndCanDropReadability)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGBA8, -1);
    // Fills level 0 alone (4 x 4 x 4 = 64 bytes). The levels below stay zero, so 40 in level 1
    // later proves that the upload call rebuilt it.
    std::memset(texture.GetSharedTextureData()->GetData(), 40, 64);
    m_Device.ClearCalls();
    ApplyImpl()(WrapperOf(&texture), 1, 0);
    EXPECT_EQ(1, m_Device.Count("UploadTexture2D"));
    ImageReference level1;
    ASSERT_TRUE(texture.GetImageReference(level1, 0, 1));
    EXPECT_EQ(40, level1.GetImageData()[0]);
    EXPECT_TRUE(texture.IsReadable());

    // The second flag is 2, again a nonzero byte that counts as true. The texture is uploaded once
    // more and then stops being readable.
    ApplyImpl()(WrapperOf(&texture), 0, 2);
    EXPECT_EQ(2, m_Device.Count("UploadTexture2D"));
    EXPECT_FALSE(texture.IsReadable());
}

TEST_F(Texture2DPixelsExportTests, ANullOrDestroyedTextureRaisesNullReferenceException)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGBA8);
    // The wrapper must be fetched while the texture lives; afterwards it is a script object whose
    // native side is gone.
    ScriptingObjectPtr wrapper = WrapperOf(&texture);
    Object::DestroyObject(&texture);
    const Rectf source(0.0f, 0.0f, 1.0f, 1.0f);
    ColorRGBAf sample(0, 0, 0, 0);
    // Both a null reference and a wrapper of a destroyed texture must raise the same exception.
    for (ScriptingObjectPtr self : {static_cast<ScriptingObjectPtr>(nullptr), wrapper})
    {
        const std::function<void()> calls[] = {
            [&] { SetPixelImpl()(self, 0, 0, 0, &kRed); },
            [&] { GetPixelBilinearImpl()(self, 0, 0.5f, 0.5f, &sample); },
            [&] { SetPixelsImpl()(self, 0, 0, 1, 1, Colors(1, TrelmEngine::Color::GetRed()), 0, 0); },
            [&] { ReadPixelsImpl()(self, &source, 0, 0, 0); },
            [&] { ApplyImpl()(self, 1, 0); },
        };
        // Finding the name at position 0 checks the exception's type and leaves its message open.
        for (const auto& call : calls)
            EXPECT_EQ(0u, RaisedBy(call).find("System.NullReferenceException"));
    }
    // The exception came before a result was copied out, so the caller's colour is unchanged.
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), sample);
}
} // namespace Texture2DPixelsExportTest
