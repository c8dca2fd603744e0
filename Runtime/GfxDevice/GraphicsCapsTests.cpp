/*
 * Exercises GraphicsCaps by writing capability words and flags straight into a record and
 * comparing what its lookup, requirement, memory and Metal setup code answers. Format tests mostly
 * start from EmptyCaps, since a default record already carries 0x222 in each format's word and
 * would blur what a case grants. Table tests that change the record build a new one per row, so no
 * row inherits another's state. The memory test also touches state outside the record, a global
 * callback and the physical-memory override, and so has to undo both at its end.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Platform/DeviceInfo/DeviceInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
    // Queries take the usage number, while a format's word holds the matching bit, 1 << 0 = 0x1:
    // tests write kSampleBit and ask with kSample.
    constexpr int kSample = 0;
    constexpr uint32_t kSampleBit = 1u << kSample;

    // A record with no usage bits at all, so each case states exactly what the device has.
    GraphicsCaps EmptyCaps()
    {
        // Construction puts 0x222 (bits 1, 5 and 9) in each word, so the fill has to come after
        // it.
        GraphicsCaps caps;
        std::fill(std::begin(caps.formatCaps), std::end(caps.formatCaps), 0u);
        return caps;
    }

    // A chain that loops without returning to its start: 96 -> 97 -> 98 -> 97.
    uint32_t LoopingFallback(uint32_t format)
    {
        // 96 is only the way in. A walk that stopped just on meeting its start again would go
        // round 97 and 98 without end.
        switch (format)
        {
            case 96: return 97;
            case 97: return 98;
            case 98: return 97;
            // 0 means no further fallback and ends a walk.
            default: return 0;
        }
    }
}

TEST(GraphicsCapsTests, ConstructionGivesEveryFormatTheBaseWord)
{
    const GraphicsCaps caps;
    for (int format = 0; format < kGraphicsFormatCount; ++format)
        EXPECT_EQ(0x222u, caps.GetFormatCaps(uint32_t(format))) << format;
    // Formats run from 0 to 150, so 151 is the first number past the table; it reads as a word
    // with no usage at all, not as the base word.
    EXPECT_EQ(0u, caps.GetFormatCaps(151));
    EXPECT_FLOAT_EQ(16.0f, caps.maxLODBias);
    EXPECT_EQ(8, caps.maxMultisampleCount);
    EXPECT_FALSE(caps.hasMipStreaming);
}

TEST(GraphicsCapsTests, SupportAndFallbackWalks)
{
    GraphicsCaps caps = EmptyCaps();
    // Only RGBA8 UNorm is sampled, so another format that passes below must have reached it
    // through its fallbacks.
    caps.formatCaps[kFormatRGBA8_UNorm] = kSampleBit;

    // Format 0 never, whatever its word says and in every mode.
    caps.formatCaps[0] = ~0u;
    for (int mode : {0, 1, 2})
        EXPECT_FALSE(caps.IsFormatSupported(0u, kSample, mode)) << mode;
    // A search that starts at format 0 also answers 0, although that word now has every bit set.
    EXPECT_EQ(0u, caps.FindSupportedFallback(0, kSample));

    // R8 sRGB -> RGBA8 sRGB -> RGBA8 UNorm: found two hops down, only with the fallback mode.
    EXPECT_TRUE(caps.IsFormatSupported(uint32_t(kFormatR8_SRGB), kSample, 1));
    // R8 sRGB's own word is 0, so modes 0 and 2 refuse what mode 1 has just accepted.
    EXPECT_FALSE(caps.IsFormatSupported(uint32_t(kFormatR8_SRGB), kSample, 0));
    EXPECT_FALSE(caps.IsFormatSupported(uint32_t(kFormatR8_SRGB), kSample, 2));
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), caps.FindSupportedFallback(kFormatR8_SRGB, kSample));
    // Usage numbers wrap at 32: 32 is the sample bit again.
    EXPECT_TRUE(caps.IsFormatSupported(uint32_t(kFormatRGBA8_UNorm), 32, 0));
    // Usage 4 is bit 0x10, which only format 0's word has here; a fallback walk that ends at 0
    // must not take that bit as support.
    EXPECT_FALSE(caps.IsFormatSupported(uint32_t(kFormatRGBA8_UNorm), 4, 1));

    // A loop entered past its start ends with 0 instead of walking for ever; a supported format
    // inside the loop is still found.
    EXPECT_EQ(0u, caps.FindSupportedFallback(96, kSample, &LoopingFallback));
    // The walk visits 96, 97 and then 98, the last format before the loop repeats, so the loop
    // check must not cut in before 98 is tested.
    caps.formatCaps[98] = kSampleBit;
    EXPECT_EQ(98u, caps.FindSupportedFallback(96, kSample, &LoopingFallback));
    // 200 lies past the table: it has no word and the answer is 0, as for an unsupported format.
    EXPECT_EQ(0u, caps.FindSupportedFallback(200, kSample));
}

TEST(GraphicsCapsTests, CompatibleFormatIsTheLowestOfTheSameKindAndKeepsSRGB)
{
    struct Case
    {
        const char* name;
        // Formats that get the sample bit; the words of all others stay 0.
        std::initializer_list<uint32_t> sampled;
        uint32_t requested;
        // 0 when no format qualifies.
        uint32_t expected;
    };
    // Where several formats fit, the lowest format number wins. The sRGB rule works one way only:
    // in the fourth row a UNorm request gets RGBA8 sRGB rather than the higher-numbered BGRA8
    // UNorm, while the third row refuses both UNorm formats to an sRGB request.
    const Case cases[] = {
        {"usable itself", {kFormatRGBA8_SRGB, kFormatBGRA8_SRGB}, kFormatRGBA8_SRGB, kFormatRGBA8_SRGB},
        {"lowest sRGB of the layout", {kFormatARGB8_SRGB, kFormatBGRA8_SRGB}, kFormatRGBA8_SRGB, kFormatBGRA8_SRGB},
        // Its fallback RGBA8 UNorm is sampled, but an sRGB request never gets a UNorm answer.
        {"no UNorm for sRGB", {kFormatRGBA8_UNorm, kFormatBGRA8_UNorm}, kFormatRGBA8_SRGB, 0},
        {"sRGB for UNorm", {kFormatBGRA8_UNorm, kFormatRGBA8_SRGB}, kFormatRGBA8_UNorm, kFormatRGBA8_SRGB},
        {"integers are another kind", {kFormatRGBA8_UInt}, kFormatRGBA8_UNorm, 0},
        {"components must agree", {kFormatRGB8_UNorm}, kFormatRGBA8_UNorm, 0},
        // A compressed format takes its fallback chain: DXT1 UNorm -> RGBA8 UNorm.
        {"compressed through its fallback", {kFormatRGBA8_UNorm}, kFormatRGB_DXT1_UNorm, kFormatRGBA8_UNorm},
        {"compressed with nothing", {kFormatRGB_DXT1_SRGB}, kFormatRGB_DXT1_UNorm, 0},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps = EmptyCaps();
        for (uint32_t format : c.sampled)
            caps.formatCaps[format] = kSampleBit;
        EXPECT_EQ(c.expected, caps.FindCompatibleFormat(c.requested, kSample)) << c.name;
    }

    // Sampling also needs a texture format: R8 SNorm has none, so its bit alone is not enough.
    GraphicsCaps caps = EmptyCaps();
    caps.formatCaps[kFormatR8_SNorm] = kSampleBit;
    EXPECT_FALSE(caps.IsFormatUsable(kFormatR8_SNorm, kSample));
    // The request is the only format with the bit, so once it is refused itself there is nothing
    // left to return.
    EXPECT_EQ(0u, caps.FindCompatibleFormat(kFormatR8_SNorm, kSample));
}

TEST(GraphicsCapsTests, FormatSets)
{
    // One default record serves all rows, since the loop only reads it. Its hasB5G6R5ReadPixels
    // must start out false, or the B5G6R5 row would find the format in set B.
    GraphicsCaps caps;
    struct Case
    {
        uint32_t format;
        bool a;
        // Set A plus a further group: the DXT1 and ASTC rows are outside A and get in through that
        // group alone.
        bool aOrFlagged;
        bool b;
    };
    const Case cases[] = {
        {kFormatRGBA8_UNorm, true, true, true},
        {kFormatR8_SRGB, true, true, false},
        {kFormatB5G6R5_UNorm, true, true, false},
        {kFormatRG16_UNorm, false, false, false},
        {kFormatRGB_DXT1_UNorm, false, true, false},
        {kFormatRGBA_ASTC4X4_UNorm, false, true, false},
        {kFormatARGB32_SFloat, true, true, true},
        {0, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a, GraphicsCaps::IsInFormatSetA(c.format)) << c.format;
        EXPECT_EQ(c.aOrFlagged, GraphicsCaps::IsInFormatSetAOrFlagged(c.format)) << c.format;
        EXPECT_EQ(c.b, caps.IsInFormatSetB(c.format)) << c.format;
    }
    // The flag brings B5G6R5 into set B but leaves R5G6B5 out. Set B is asked on the record
    // because of such flags; the two set A queries are static and cannot depend on them.
    caps.hasB5G6R5ReadPixels = true;
    EXPECT_TRUE(caps.IsInFormatSetB(kFormatB5G6R5_UNorm));
    EXPECT_FALSE(caps.IsInFormatSetB(kFormatR5G6B5_UNorm));
}

TEST(GraphicsCapsTests, RequirementMessages)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        // The rows tie level 1 to ES 2.0, 2 to 3.0, 3 to 3.1 and 5 to 3.2. Levels 0 and 6 ask for
        // nothing: both pass with version 1.0.
        int level;
        int major;
        int minor;
        // Counts only together with ColorSpace::Linear: the same ES 2.0 device without it passes
        // in Gamma.
        bool linearRendering;
        ColorSpace colorSpace;
        const char* expected;
    };
    using R = GfxDeviceRenderer;
    // An empty text means the device passes. A major version of 0 on ES 3 gets a message without
    // version numbers, as there is none to report. The last two rows show checks that depend on
    // the renderer: the null device passes without linear rendering, and Metal passes with level 2
    // and version 0.0.
    const Case cases[] = {
        {R::kOpenGLES3x, 3, 3, 0, true, ColorSpace::Gamma, "OpenGL ES 3.1 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {R::kOpenGLES3x, 2, 0, 0, true, ColorSpace::Gamma, "Your GPU (Test GPU) or driver doesn't support OpenGL ES 3"},
        {R::kOpenGLES3x, 2, 2, 0, true, ColorSpace::Gamma, "OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {R::kOpenGLES3x, 2, 3, 0, true, ColorSpace::Gamma, ""},
        {R::kOpenGLES20, 1, 1, 1, true, ColorSpace::Gamma, "OpenGL ES 2.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 1.1"},
        {R::kOpenGLES3x, 4, 3, 1, true, ColorSpace::Gamma, ""},
        {R::kOpenGLES3x, 5, 3, 1, true, ColorSpace::Gamma, "OpenGL ES 3.2 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 3.1"},
        // The version compares as major x 10 + minor: 2.9 is below 3.0.
        {R::kOpenGLES3x, 2, 2, 9, true, ColorSpace::Gamma, "OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.9"},
        {R::kOpenGLES3x, 0, 1, 0, true, ColorSpace::Gamma, ""},
        {R::kOpenGLES3x, 6, 1, 0, true, ColorSpace::Gamma, ""},
        {R::kOpenGLCore, 0, 3, 1, true, ColorSpace::Gamma, "OpenGL 3.2 is required. Your GPU (Test GPU) or OpenGL drivers only supports OpenGL 3.1"},
        {R::kOpenGLCore, 0, 4, 5, true, ColorSpace::Gamma, ""},
        {R::kOpenGLES20, 1, 2, 0, false, ColorSpace::Linear, "Your GPU (Test GPU) or driver doesn't support linear rendering"},
        {R::kOpenGLES20, 1, 2, 0, false, ColorSpace::Gamma, ""},
        {R::kNull, 0, 0, 0, false, ColorSpace::Linear, ""},
        {R::kMetal, 2, 0, 0, true, ColorSpace::Gamma, ""},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.rendererString = "Test GPU";
        caps.requiredGLESLevel = c.level;
        caps.apiVersionMajor = c.major;
        caps.apiVersionMinor = c.minor;
        caps.hasLinearRendering = c.linearRendering;
        // The std::string makes the comparison go by text; two char pointers would be compared by
        // address.
        EXPECT_EQ(std::string(c.expected), CheckGraphicsRequirements(caps, c.renderer, c.colorSpace).c_str())
            << int(c.renderer) << " level " << c.level << " " << c.major << "." << c.minor;
    }
}

namespace
{
    // The registered function takes no argument, so its count has to live outside the test.
    int s_CapsChangedCount = 0;
    void CountCapsChanged() { ++s_CapsChangedCount; }
}

TEST(GraphicsCapsTests, MemoryAdjustmentDerivesTheFlagsAndAnnouncesTheChange)
{
    struct Case
    {
        int memoryMB;
        // Only bit 7 decides: 0x80 passes, while 0x7f, with all the other bits set, fails.
        uint8_t bits;
        bool feature;
        int tier;
        GfxDeviceRenderer renderer;
        // Asked for on Metal only: the ES 3 row with memory size 0 lacks it and still keeps the
        // high-tier flag.
        bool highTierFeature;
        bool full;
        bool highTier;
    };
    using R = GfxDeviceRenderer;
    // The limit lies at 450 MiB: 449 clears both flags, 450 keeps them. The high-tier flag needs
    // all that the full flag needs and tier 4 as well, so tier 3 with 2048 MiB keeps the first and
    // loses the second.
    const Case cases[] = {
        {400, 0x80, true, 4, R::kOpenGLES3x, true, false, false},
        {449, 0x80, true, 4, R::kOpenGLES3x, true, false, false},
        {450, 0x80, true, 4, R::kOpenGLES3x, true, true, true},
        {2048, 0x80, true, 3, R::kOpenGLES3x, true, true, false},
        // An unknown memory size (0) is not low memory.
        {0, 0x80, true, 4, R::kOpenGLES3x, false, true, true},
        {2048, 0x7f, true, 4, R::kOpenGLES3x, true, false, false},
        {2048, 0x80, false, 4, R::kOpenGLES3x, true, false, false},
        {2048, 0x80, true, 4, R::kMetal, false, true, false},
        {2048, 0x80, true, 4, R::kMetal, true, true, true},
    };
    GlobalCallbacks::Get().GraphicsCapsChanged().Register(&CountCapsChanged);
    for (const Case& c : cases)
    {
        // Must precede AdjustForMemory, which decides by this size; without it the results would
        // depend on the machine that runs the test.
        DeviceInfoOverride::SetPhysicalMemoryMB(c.memoryMB);
        GraphicsCaps caps;
        caps.memoryClassBits = c.bits;
        caps.hasFullMemoryFeature = c.feature;
        caps.activeTier = c.tier;
        caps.hasHighTierMemoryFeature = c.highTierFeature;
        // Both flags start true, so a false afterwards shows that the call cleared it.
        caps.useFullMemoryDefaults = true;
        caps.useHighTierMemoryDefaults = true;
        const int before = s_CapsChangedCount;
        caps.AdjustForMemory(c.renderer);
        EXPECT_EQ(c.full, caps.useFullMemoryDefaults) << c.memoryMB << " MiB, bits " << int(c.bits);
        EXPECT_EQ(c.highTier, caps.useHighTierMemoryDefaults) << c.memoryMB << " MiB, tier " << c.tier;
        // One announcement per call, even if nothing changed: the 450 MiB row keeps both flags
        // true and still counts one.
        EXPECT_EQ(before + 1, s_CapsChangedCount);
    }
    GlobalCallbacks::Get().GraphicsCapsChanged().Unregister(&CountCapsChanged);
    // The override outlives the loop; left alone, the last row's 2048 MiB would reach later tests.
    DeviceInfoOverride::SetPhysicalMemoryMB(-1);
}

TEST(GraphicsCapsTests, MetalFormatWordsFromTheDeviceTables)
{
    // A stand-in device: samples RGBA32 (texture format 4: RGBA8 UNorm and sRGB), DXT1 (10: the
    // two DXT1 formats) and R16 (9: R16 UNorm, one form), renders ARGB32 (render format 0).
    bool sampled[kTextureFormatTableCount] = {};
    sampled[4] = true;
    sampled[10] = true;
    sampled[9] = true;
    bool rendered[29] = {};
    rendered[0] = true;

    GraphicsCaps caps = EmptyCaps();
    // The first argument is ORed into each format's word, so 0x1000 turns up in all of them. The
    // words were zero before, so the 0x222 in base must come from this call too.
    caps.InitMetalFormats(0x1000, sampled, rendered);
    const uint32_t base = 0x1000 | 0x222;
    for (int format = 0; format < kGraphicsFormatCount; ++format)
    {
        uint32_t expected = base;
        // Sampling brings 0x1 and 0x40, and 0x80 for the uncompressed formats here but not for
        // DXT1. RGBA8, the only layout rendered, adds 0x10 and 0x100. The full words are 0x13F3
        // for RGBA8, 0x12E3 for R16 and 0x1263 for DXT1.
        switch (format)
        {
            case kFormatRGBA8_SRGB:
            case kFormatRGBA8_UNorm: expected |= 0x1 | 0x40 | 0x80 | 0x10 | 0x100; break;
            case kFormatR16_UNorm: expected |= 0x1 | 0x40 | 0x80; break;
            case kFormatRGB_DXT1_SRGB:
            case kFormatRGB_DXT1_UNorm: expected |= 0x1 | 0x40; break;
            default: break;
        }
        EXPECT_EQ(expected, caps.formatCaps[format]) << format;
    }

    // Sparse textures add bit 0x4 to the base word.
    caps.sparseTextureSupport = 1;
    bool none[kTextureFormatTableCount] = {};
    bool noRender[29] = {};
    caps.InitMetalFormats(0, none, noRender);
    // The second call replaces the words instead of adding to them: RGBA8 UNorm goes from 0x13F3
    // to 0x222 | 0x4 = 0x226.
    EXPECT_EQ(0x226u, caps.formatCaps[kFormatRGBA8_UNorm]);
}

TEST(GraphicsCapsTests, MetalDefaultFormats)
{
    struct Case
    {
        uint32_t renderBits48;
        uint32_t renderBits52;
        ColorSpace colorSpace;
        uint32_t hdr;
        uint32_t defaultFormat;
    };
    // The HDR format is the first with bit 0x10, tried as RGBA16 SFloat, then RGBA32 SFloat, then
    // RGBA8 UNorm without a test. In the second row RGBA16 has only 0x1, which is not enough, so
    // RGBA32 is taken. The default format follows the colour space alone.
    const Case cases[] = {
        {0x10, 0x10, ColorSpace::Gamma, kFormatRGBA16_SFloat, kFormatRGBA8_UNorm},
        {0x01, 0x10, ColorSpace::Linear, kFormatRGBA32_SFloat, kFormatRGBA8_SRGB},
        {0x00, 0x00, ColorSpace::Gamma, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps = EmptyCaps();
        caps.formatCaps[kFormatRGBA16_SFloat] = c.renderBits48;
        caps.formatCaps[kFormatRGBA32_SFloat] = c.renderBits52;
        caps.InitMetalDefaults(c.colorSpace);
        EXPECT_EQ(c.hdr, caps.defaultHDRFormat);
        EXPECT_EQ(c.defaultFormat, caps.defaultFormat);
        // Index 0 is the UNorm form and index 1 the sRGB form, whatever the colour space.
        EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), caps.defaultLDRFormat[0]);
        EXPECT_EQ(uint32_t(kFormatRGBA8_SRGB), caps.defaultLDRFormat[1]);
        // The words of these formats are 0 here, so they are set without regard to what the device
        // reports.
        EXPECT_EQ(uint32_t(kFormatD24_UNorm_S8_UInt), caps.defaultDepthFormat);
        EXPECT_EQ(uint32_t(kFormatD16_UNorm), caps.defaultShadowFormat);
        EXPECT_EQ(uint32_t(kFormatYUV), caps.defaultVideoFormat);
    }
}

TEST(GraphicsCapsTests, ClearDescriptionStringsEmptiesAllFive)
{
    GraphicsCaps caps;
    // All five need text first, or a string that the call forgets would pass as empty.
    caps.rendererString = caps.vendorString = caps.versionString = caps.fixedVersionString = caps.driverVersionString = "x";
    caps.ClearDescriptionStrings();
    EXPECT_TRUE(caps.rendererString.empty() && caps.vendorString.empty() && caps.versionString.empty() &&
                caps.fixedVersionString.empty() && caps.driverVersionString.empty());
}
