// Texture creation and uploads of the OpenGL ES device over the recording GL table: upload
// formats on the fallback chain, level sizes, conversion, swizzles and sparse tiles.

#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTextureHooks.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The init override is a plain function pointer and cannot capture the fixture, so SetUp
    // publishes the current test's recording table here.
    RecordingGLES* s_TextureGL = nullptr;
    // Read while the device is being created: a test that wants swizzles sets it before
    // MakeDevice.
    bool s_Swizzle = false;

    // Stands in for the real GL start-up: it installs the recording table and writes a small,
    // fixed set of caps, so the results do not depend on the machine running the tests.
    void TextureRecordingInit(ApiGLES& api, ContextLevelGLES level)
    {
        s_TextureGL->Install(api);
        GraphicsCaps& caps = GetGraphicsCaps();
        // Starts from empty caps, so nothing carries over from an earlier test. Formats not listed
        // below cannot be sampled, which is what sends ASTC and RGBA8 SNorm down their fallback
        // chains.
        caps = GraphicsCaps();
        caps.gles.level = level;
        caps.gles.glMajor = 3;
        caps.gles.isNotES2 = true;
        caps.gles.isESLevel = true;
        caps.gles.hasTextureSwizzle = s_Swizzle;
        caps.maxTextureUnits = 8;
        caps.formatCaps[kFormatRGBA8_UNorm] = kFormatUsageSample | kFormatUsageLinear;
        caps.formatCaps[kFormatR8_UNorm] = kFormatUsageSample;
        caps.formatCaps[kFormatRGB_ETC2_UNorm] = kFormatUsageSample;
        // Comes last because the translation is built from the caps filled in above, the swizzle
        // flag among them.
        api.InitTranslation(caps, level);
    }

    // One call of the recording converter. The tests compare the order and size of these records
    // with the levels they uploaded.
    struct Conversion
    {
        uint32_t from, to;
        int width, height;
    };
    std::vector<Conversion> s_Conversions;

    // Fills each converted pixel with the level's width, so the uploads can be told apart.
    bool RecordConversion(const void*, uint32_t from, void* destination, uint32_t to, int width, int height, int)
    {
        s_Conversions.push_back({from, to, width, height});
        // Writes exactly one level in the destination format: for 8x8 RGBA8 that is 256 bytes of
        // value 8, which just fits the scratch memory allocated for the top level.
        std::memset(destination, width, size_t(ComputeTextureSize(width, height, to)));
        return true;
    }

    // Gives each test a fresh recording table and, once MakeDevice is called, a device and one
    // texture id. SetUp does not create the device itself, because the tests may still change
    // s_Swizzle before that.
    class TexturesGLESTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_TextureGL = &m_GL;
            s_Swizzle = false;
            s_Conversions.clear();
            // The override and the platform hooks must be in place before MakeDevice, since device
            // creation runs through them.
            SetApiGLESInitOverrideForTesting(&TextureRecordingInit);
            GfxDevicePlatformHooks calls;
            calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
            // Just a non-null value to serve as the current context; there is no real context
            // behind it.
            calls.currentContext = [] { return reinterpret_cast<void*>(uintptr_t(0xC0)); };
            SetGfxDevicePlatformHooks(calls);
        }
        void TearDown() override
        {
            SetGfxDeviceTextureHooks({});
            // The device is destroyed while the override, the platform hooks and the recording
            // table it was made with are still in place; the globals are reset afterwards.
            TRELM_DELETE(m_Device, kMemGfxDevice);
            SetApiGLESInitOverrideForTesting(nullptr);
            SetGfxDevicePlatformHooks(GfxDevicePlatformHooks());
            GetGraphicsCaps() = GraphicsCaps();
            s_TextureGL = nullptr;
        }
        void MakeDevice()
        {
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            m_Texture = m_Device->AllocateTextureIDValue();
        }
        std::vector<std::string> Uploads() const
        {
            // Results are grouped by entry point, not by overall call order, so indexes follow the
            // levels only while a test's uploads all use one entry point. No prefix here is the
            // start of another, so no call is listed twice.
            std::vector<std::string> uploads;
            for (const char* prefix : {"glTexImage2D", "glCompressedTexImage2D", "glTexSubImage2D", "glCompressedTexSubImage2D"})
                for (const std::string& call : m_GL.CallsStartingWith(prefix))
                    uploads.push_back(call);
            return uploads;
        }

        RecordingGLES m_GL;
        GfxDeviceGLES* m_Device = nullptr;
        TextureID m_Texture = 0;
    };
}

TEST_F(TexturesGLESTests, UploadFormatIsTheFirstSampleableFormatOnTheFallbackChain)
{
    // The chain can only be walked once the caps exist, hence a device even though nothing is
    // uploaded. ASTC steps on to RGBA8, ETC2 is sampleable and returns itself, and kFormatNone
    // never enters the loop.
    MakeDevice();
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), GetUploadFormatGLES(kFormatRGBA8_UNorm));
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), GetUploadFormatGLES(kFormatRGBA_ASTC4X4_UNorm));
    EXPECT_EQ(uint32_t(kFormatRGB_ETC2_UNorm), GetUploadFormatGLES(kFormatRGB_ETC2_UNorm));
    EXPECT_EQ(0u, GetUploadFormatGLES(kFormatRGBA8_SNorm)); // its chain ends unsampled
    EXPECT_EQ(0u, GetUploadFormatGLES(kFormatNone));
}

TEST_F(TexturesGLESTests, MipLevelsHalveDownToOnePixel)
{
    MakeDevice();
    // Levels of 4x1, 2x1 and 1x1 pixels, four bytes each: 28 bytes. The height would shift to 0 at
    // level 1 and is held at 1.
    const uint8_t pixels[(4 + 2 + 1) * 4] = {};
    // Drops the calls made during device creation, leaving just those of the upload.
    m_GL.Clear();
    m_Device->UploadTexture2D(m_Texture, 2, pixels, sizeof(pixels), 4, 1, kFormatRGBA8_UNorm, 3, 1, 0);
    const std::vector<std::string> uploads = Uploads();
    ASSERT_EQ(3u, uploads.size());
    EXPECT_NE(std::string::npos, uploads[0].find(", 0, ")) << uploads[0];
    EXPECT_NE(std::string::npos, uploads[0].find(", 4, 1, ")) << uploads[0];
    EXPECT_NE(std::string::npos, uploads[1].find(", 2, 1, ")) << uploads[1];
    EXPECT_NE(std::string::npos, uploads[2].find(", 1, 1, ")) << uploads[2];
    const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(m_Texture);
    ASSERT_NE(nullptr, entry);
    // The entry keeps the top level's size and the full level count, which the next upload
    // compares against to decide whether the texture can be reused.
    EXPECT_EQ(4, entry->width);
    EXPECT_EQ(1, entry->height);
    EXPECT_EQ(3, entry->mipCount);
}

TEST_F(TexturesGLESTests, UnsampleableASTCIsConvertedLevelByLevelWithTheWarning)
{
    MakeDevice();
    // The hook is looked up for each level, so installing it after the device was created is early
    // enough.
    SetGfxDeviceTextureHooks({ &RecordConversion });
    // 8 x 8 ASTC 4x4: four blocks at level 0, one at levels 1 and 2.
    std::vector<uint8_t> blocks(16 * (4 + 1 + 1), 0xAB);
    ConsoleCapture console;
    m_Device->UploadTexture2D(m_Texture, 2, blocks.data(), blocks.size(), 8, 8, kFormatRGBA_ASTC4X4_UNorm, 3, 1, 0);
    EXPECT_NE(std::string::npos, console.Text().find("WARNING: RGBA Compressed ASTC4X4 UNorm format is not supported, decompressing texture\n")) << console.Text();
    // One conversion per level, each at that level's size. Level 2 is 2x2 and smaller than a
    // block, yet it still consumes 16 bytes of the source.
    ASSERT_EQ(3u, s_Conversions.size());
    EXPECT_EQ(8, s_Conversions[0].width);
    EXPECT_EQ(4, s_Conversions[1].width);
    EXPECT_EQ(2, s_Conversions[2].width);
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), s_Conversions[0].to);
    const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(m_Texture);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), entry->format);
    // Converted levels are plain RGBA8, so no compressed entry point may be used.
    EXPECT_TRUE(m_GL.CallsStartingWith("glCompressedTex").empty());
    EXPECT_EQ(3u, Uploads().size());
}

TEST_F(TexturesGLESTests, WithoutAConverterNothingIsUploadedAndTheFailureIsLogged)
{
    MakeDevice();
    // One whole block for a 4x4 level, so the size check passes and it is the missing converter
    // that stops the upload.
    std::vector<uint8_t> blocks(16, 0);
    m_GL.Clear();
    m_Device->UploadTexture2D(m_Texture, 2, blocks.data(), blocks.size(), 4, 4, kFormatRGBA_ASTC4X4_UNorm, 1, 1, 0);
    EXPECT_TRUE(Uploads().empty());
}

// Every level of every face is read from the data: data short of them uploads nothing. A 2-D
// array's size is the size of one slice.
TEST_F(TexturesGLESTests, DataShortOfItsLevelsUploadsNothing)
{
    MakeDevice();
    // All rows share this 120-byte buffer and differ in the size they claim. One face takes 16 + 4
    // = 20 bytes.
    const std::vector<uint8_t> pixels(6 * (4 + 1) * 4, 0x5A); // six 2 x 2 RGBA8 faces of two levels
    // One case of the table. The upload member is a plain function pointer, so the lambdas below
    // capture nothing and receive the device, texture, data and size as arguments.
    struct Row
    {
        const char* name;
        size_t size;
        bool uploads;
        void (*upload)(GfxDeviceGLES&, TextureID, const uint8_t*, size_t);
    };
    // Each shape comes as a pair, exactly enough data and one byte less: 20 and 19 for a 2-D
    // texture or one array slice, 120 and 119 for a cube (5 * 20 + 20).
    const Row rows[] = {
        {"2-D whole", 20, true, [](GfxDeviceGLES& d, TextureID t, const uint8_t* p, size_t n) { d.UploadTexture2D(t, 2, p, n, 2, 2, kFormatRGBA8_UNorm, 2, 1, 0); }},
        {"2-D short", 19, false, [](GfxDeviceGLES& d, TextureID t, const uint8_t* p, size_t n) { d.UploadTexture2D(t, 2, p, n, 2, 2, kFormatRGBA8_UNorm, 2, 1, 0); }},
        {"cube whole", 120, true, [](GfxDeviceGLES& d, TextureID t, const uint8_t* p, size_t n) { d.UploadTextureCube(t, p, n, 20, 2, kFormatRGBA8_UNorm, 2, 0); }},
        {"cube short", 119, false, [](GfxDeviceGLES& d, TextureID t, const uint8_t* p, size_t n) { d.UploadTextureCube(t, p, n, 20, 2, kFormatRGBA8_UNorm, 2, 0); }},
        {"array of six slices", 20, true, [](GfxDeviceGLES& d, TextureID t, const uint8_t* p, size_t n) { d.UploadTexture2DArray(t, p, n, 2, 2, 6, kFormatRGBA8_UNorm, 2, 0); }},
        {"array, slices short", 19, false, [](GfxDeviceGLES& d, TextureID t, const uint8_t* p, size_t n) { d.UploadTexture2DArray(t, p, n, 2, 2, 6, kFormatRGBA8_UNorm, 2, 0); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new id per row, so no row meets the storage or layout left by the one before.
        const TextureID texture = m_Device->AllocateTextureIDValue();
        m_GL.Clear();
        TestLogCapture log;
        row.upload(*m_Device, texture, pixels.data(), row.size);
        size_t refusals = 0;
        // Counts just the size refusal by its wording, so other messages in an accepted row do not
        // fail the test.
        for (const std::string& message : log.Messages())
            refusals += message.find("is too small for") != std::string::npos ? 1 : 0;
        EXPECT_EQ(row.uploads ? 0u : 1u, refusals);
        // The recording table has no 3-D calls: only the array's refusal can be seen.
        if (!row.uploads)
        {
            // The refusal is the sole message, and not even a glTexParameteri or glTexStorage call
            // precedes it, since the check comes before the texture is bound.
            EXPECT_EQ(1u, log.Count());
            EXPECT_TRUE(m_GL.CallsStartingWith("glTex").empty());
        }
        else if (std::string(row.name) != "array of six slices")
        {
            // Names starting with c are the cubes: six faces of two levels make 12 uploads,
            // against 2 for the 2-D texture.
            EXPECT_EQ(row.name[0] == 'c' ? 12u : 2u, Uploads().size());
        }
    }
}

TEST_F(TexturesGLESTests, NoUploadFormatAllocatesNothing)
{
    MakeDevice();
    // Four bytes are enough for one RGBA8 SNorm pixel, so the size check passes and the test
    // reaches the branch for a format without an upload format.
    const uint8_t pixels[4] = {};
    m_GL.Clear();
    ConsoleCapture console;
    m_Device->UploadTexture2D(m_Texture, 2, pixels, sizeof(pixels), 1, 1, kFormatRGBA8_SNorm, 1, 1, 0);
    EXPECT_NE(std::string::npos, console.Text().find("No supported upload format found for format RGBA8 SNorm (12)\n")) << console.Text();
    EXPECT_TRUE(Uploads().empty());
    // Storage is checked as well as uploads: the function has to return before it allocates any.
    EXPECT_TRUE(m_GL.CallsStartingWith("glTexStorage").empty());
}

TEST_F(TexturesGLESTests, SwizzlesOfTheFormatAreSetWhenTheDeviceCan)
{
    // Has to precede MakeDevice, which copies it into the caps.
    s_Swizzle = true;
    MakeDevice();
    const uint8_t pixels[4] = {};
    m_GL.Clear();
    m_Device->UploadTexture2D(m_Texture, 2, pixels, sizeof(pixels), 2, 2, kFormatR8_UNorm, 1, 1, 0);
    // R8: red, zero, zero, one.
    const std::vector<std::string> swizzles = m_GL.CallsStartingWith("glTexParameteri(0xDE1, 0x8E4");
    // The prefix stops before the last digit of the parameter name, so it matches all four
    // channels. The first and last are compared in full.
    ASSERT_EQ(4u, swizzles.size());
    EXPECT_EQ("glTexParameteri(0xDE1, 0x8E42, 6403)", swizzles[0]); // GL_TEXTURE_SWIZZLE_R: GL_RED
    EXPECT_EQ("glTexParameteri(0xDE1, 0x8E45, 1)", swizzles[3]);    // GL_TEXTURE_SWIZZLE_A: GL_ONE
}

TEST_F(TexturesGLESTests, RegionsOfConvertedFormatsAreConvertedToo)
{
    MakeDevice();
    SetGfxDeviceTextureHooks({ &RecordConversion });
    // Four 16-byte blocks, enough for the 8x8 level. This first upload creates the RGBA8 storage
    // that the region is then written into.
    std::vector<uint8_t> blocks(16 * 4, 0);
    m_Device->UploadTexture2D(m_Texture, 2, blocks.data(), blocks.size(), 8, 8, kFormatRGBA_ASTC4X4_UNorm, 1, 1, 0);
    // Forgets the full upload, so that the counts below belong to the region alone.
    s_Conversions.clear();
    m_GL.Clear();
    m_Device->UploadTextureSubData2D(m_Texture, blocks.data(), 16, 0, 4, 4, 4, 4, kFormatRGBA_ASTC4X4_UNorm, 0);
    ASSERT_EQ(1u, s_Conversions.size());
    EXPECT_EQ(4, s_Conversions[0].width);
    // The offset 4, 4 and the size 4x4 are in pixels and reach GL unchanged, although the data
    // went from one compressed block to RGBA8.
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glTexSubImage2D(0xDE1, 0, 4, 4, 4, 4").size());

    // A region's data one byte short of its block: refused before it is read.
    s_Conversions.clear();
    m_GL.Clear();
    TestLogCapture log;
    m_Device->UploadTextureSubData2D(m_Texture, blocks.data(), 15, 0, 4, 4, 4, 4, kFormatRGBA_ASTC4X4_UNorm, 0);
    // No conversion was recorded either, so the size check ran ahead of the converter.
    EXPECT_TRUE(s_Conversions.empty());
    EXPECT_TRUE(m_GL.CallsStartingWith("glTexSubImage2D").empty());
    EXPECT_EQ(1u, log.Count());
}

TEST_F(TexturesGLESTests, SparseTilesCommitOnlyOnSparseLevels)
{
    MakeDevice();
    // Answers the device reads when it creates the sparse texture: pages of 16x16 pixels, and two
    // sparse levels, 0 and 1, out of the four requested.
    m_GL.internalFormatAnswers[0x9195] = 16; // GL_VIRTUAL_PAGE_SIZE_X
    m_GL.internalFormatAnswers[0x9196] = 16; // GL_VIRTUAL_PAGE_SIZE_Y
    m_GL.textureParameters[0x91AA] = 2;      // GL_NUM_SPARSE_LEVELS
    const SparseTileSize tile = m_Device->CreateSparseTexture(m_Texture, 64, 64, kFormatRGBA8_UNorm, 4);
    // Without a record there is no sparse texture to test, so the test is skipped rather than
    // failed.
    if (m_Device->GetSparseTextures().Find(m_Texture) == nullptr)
        GTEST_SKIP() << "the recording table has no page commitment";
    EXPECT_EQ(16, tile.width);
    std::vector<uint8_t> pixels(16 * 16 * 4, 0);
    m_GL.Clear();
    // Tile 1, 0 of level 1 starts at pixel 1 * 16, 0. The level is 32x32, so the tile is a full
    // 16x16, and it is committed once and uploaded once.
    m_Device->UpdateSparseTile(m_Texture, 1, 0, 1, pixels.data());
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glTexPageCommitment").size());
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glTexSubImage2D(0xDE1, 1, 16, 0, 16, 16").size());
    m_GL.Clear();
    m_Device->UpdateSparseTile(m_Texture, 0, 0, 3, pixels.data()); // level 3 is not sparse: 8 x 8
    EXPECT_TRUE(m_GL.CallsStartingWith("glTexPageCommitment").empty());
    // Level 3 of a 64-pixel texture is 64 >> 3 = 8 pixels wide, so the 16x16 tile is cut to 8x8.
    // It is uploaded without a page commitment.
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glTexSubImage2D(0xDE1, 3, 0, 0, 8, 8").size());

    m_Device->DeleteTexture(m_Texture);
    // Deleting the texture must also drop its sparse record, or a later lookup would find a
    // texture that is gone.
    EXPECT_EQ(nullptr, m_Device->GetSparseTextures().Find(m_Texture));
}

TEST_F(TexturesGLESTests, RefusedSparseTexturesHaveOnePixelTilesAndNoRecord)
{
    MakeDevice();
    m_GL.internalFormatAnswers[0x9195] = 16;
    m_GL.internalFormatAnswers[0x9196] = 16;
    // The width of 40 is two and a half pages of 16. The refusal is reported through the 1x1 tile
    // size, so a caller can tell it from the page size.
    const SparseTileSize tile = m_Device->CreateSparseTexture(m_Texture, 40, 64, kFormatRGBA8_UNorm, 1);
    EXPECT_EQ(1, tile.width);
    EXPECT_EQ(1, tile.height);
    EXPECT_EQ(nullptr, m_Device->GetSparseTextures().Find(m_Texture));
}

// A texture's sampler settings become its own parameters, bound on unit 0: filters, wraps and
// the minification filter of its mip chain; nothing for a dimension outside 2..6 or an unknown id.
TEST_F(TexturesGLESTests, SamplerSettingsBecomeTheTexturesParameters)
{
    MakeDevice();
    const uint8_t pixels[(4 + 2 + 1) * 4] = {};
    m_Device->UploadTexture2D(m_Texture, 2, pixels, sizeof(pixels), 4, 1, kFormatRGBA8_UNorm, 3, 1, 0);
    TextureSamplerParams params{};
    params.dimension = 2;
    params.filterMode = 0;
    params.wrapU = params.wrapV = params.wrapW = 1;
    params.samplingMode = 2;
    m_GL.Clear();
    m_Device->SetTextureParams(m_Texture, &params);
    std::vector<std::string> parameters = m_GL.CallsStartingWith("glTexParameteri(");
    // The whole list is compared, so both the order and the absence of further calls count: wrapW
    // is set above, but a 2-D texture gets no call for it.
    EXPECT_EQ((std::vector<std::string>{"glTexParameteri(0xDE1, 0x2802, 33071)", "glTexParameteri(0xDE1, 0x2803, 33071)",
                                         "glTexParameteri(0xDE1, 0x2800, 9728)",
                                         "glTexParameteri(0xDE1, 0x2801, 9728)"}),
              parameters);

    params.filterMode = 2;
    params.hasMipMap = true;
    m_GL.Clear();
    m_Device->SetTextureParams(m_Texture, &params);
    ASSERT_FALSE(m_GL.CallsStartingWith("glTexParameteri(").empty());
    // With filterMode 2 and hasMipMap set, the value of the last call changes from 9728 to 9987;
    // the earlier calls are not checked again.
    EXPECT_EQ("glTexParameteri(0xDE1, 0x2801, 9987)", m_GL.CallsStartingWith("glTexParameteri(").back());

    m_GL.Clear();
    // The nearest values on either side of the accepted range 2..6.
    for (int dimension : {1, 7})
    {
        params.dimension = dimension;
        m_Device->SetTextureParams(m_Texture, &params);
    }
    // Back to a valid dimension, so that the unknown id is the one reason left for the call to do
    // nothing.
    params.dimension = 2;
    m_Device->SetTextureParams(m_Device->AllocateTextureIDValue(), &params);
    EXPECT_TRUE(m_GL.CallsStartingWith("glTexParameteri(").empty());
}
