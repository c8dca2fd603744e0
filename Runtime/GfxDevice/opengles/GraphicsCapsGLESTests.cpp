/*
 * Runs the capability set-up against a scripted GL driver and checks what lands in the capability
 * record, the level and the console. Most tests describe a driver and pass it to RunCaps, which
 * loads a recording GL table, parses the extensions and performs the set-up steps in order. Tests
 * that take entry points away call InitGraphicsCapsGLES themselves, and the format row test
 * initialises TranslateGLES from hand-set capabilities. Parsed extensions and command-line
 * arguments outlive a single run, so the fixture resets both after each test.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsSetupGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // A scripted driver: version, strings, limits and extension names.
    struct ScriptedDriver
    {
        // The numeric version and the version string are separate inputs: a test that changes one
        // leaves the other at its 3.0 default unless it sets both.
        int major = 3;
        int minor = 0;
        std::string version = "OpenGL ES 3.0 Mesa";
        std::string renderer = "Test GPU";
        std::vector<std::string> extensions;
        // Pairs of GL enum and value that replace or add to the integers RunCaps sets up by
        // default.
        std::vector<std::pair<GLenum, GLint>> limits;
    };

    struct CapsRun
    {
        GraphicsCaps caps;
        // The level after the set-up has written it back, not the one that was asked for.
        ContextLevelGLES level;
        std::string console;
    };

    // Each call builds its own GL table and capability record, so two runs in one test share only
    // the parsed extension state and the arguments.
    CapsRun RunCaps(const ScriptedDriver& driver, ContextLevelGLES requested)
    {
        RecordingGLES gl;
        ApiGLES api;
        gl.Install(api);
        gl.integers[GL_MAJOR_VERSION] = driver.major;
        gl.integers[GL_MINOR_VERSION] = driver.minor;
        gl.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 48;
        gl.integers[GL_MAX_VERTEX_ATTRIBS] = 16;
        gl.integers[GL_MAX_COLOR_ATTACHMENTS] = 8;
        gl.integers[GL_MAX_SAMPLES] = 4;
        gl.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
        // Applied after the defaults so that the scripted values win: {GL_MAX_COLOR_ATTACHMENTS,
        // 4} replaces the 8 set above.
        for (const auto& [name, value] : driver.limits)
            gl.integers[name] = value;
        gl.strings[GL_VERSION] = driver.version;
        gl.strings[GL_RENDERER] = driver.renderer;
        gl.strings[GL_VENDOR] = "Test vendor";
        // GL_EXTENSIONS is one string of names separated by spaces; the loop leaves a space after
        // the last name too.
        std::string joined;
        for (const std::string& name : driver.extensions)
            joined += name + " ";
        gl.strings[GL_EXTENSIONS] = joined;
        // The names reach the set-up in two ways, through the parsed state and through the list
        // passed as an argument, so both are built from the same driver.
        GLExtensionList list(driver.extensions.begin(), driver.extensions.end());
        ParseExtensionList(list);

        CapsRun run;
        run.level = requested;
        // Has to exist before the set-up runs, since the text it collects is what the tests search
        // for console lines.
        ConsoleCapture console;
        InitGraphicsCapsGLES(api, run.caps, run.level, list);
        // Takes the capabilities and the level as the set-up left them, so it cannot move ahead of
        // InitGraphicsCapsGLES.
        api.InitTranslation(run.caps, run.level);
        ApplyMultisampleFormatCaps(api, run.caps);
        run.console = console.Text();
        return run;
    }

    struct GraphicsCapsGLESTests : ::testing::Test
    {
        // Undoes what a test may leave behind, such as the -force-clamped argument, which would
        // otherwise change the results of later tests.
        void TearDown() override
        {
            ClearExtensions();
            // Static storage keeps the array alive after this function returns.
            static const char* noArguments[] = {"test"};
            InitializeArguments(1, noArguments);
        }
    };
}

TEST_F(GraphicsCapsGLESTests, ContextVersionBoundsTheRequestedLevel)
{
    struct Row
    {
        int major, minor;
        ContextLevelGLES requested, expected;
    };
    // The result is the lower of the request and the context: 3.0 asked for ES 3.2 gives ES 3.0,
    // while 3.0 asked for ES 2.0 stays at ES 2.0. The request also picks the family, as 3.2 gives
    // ES 3.2 in one row and GL 3.2 in the last. The version string stays the same in all rows, so
    // the integers decide.
    const Row rows[] = {
        {3, 0, kContextLevelES32, kContextLevelES30},
        {3, 1, kContextLevelES32, kContextLevelES31},
        {3, 2, kContextLevelES32, kContextLevelES32},
        {2, 0, kContextLevelES32, kContextLevelES20},
        {3, 0, kContextLevelES20, kContextLevelES20},
        {4, 1, kContextLevelGL45, kContextLevelGL41},
        {3, 3, kContextLevelGL45, kContextLevelGL33},
        {3, 2, kContextLevelGL45, kContextLevelGL32},
    };
    for (const Row& row : rows)
    {
        ScriptedDriver driver;
        driver.major = row.major;
        driver.minor = row.minor;
        const CapsRun run = RunCaps(driver, row.requested);
        EXPECT_EQ(row.expected, run.level) << row.major << "." << row.minor << " asked " << row.requested;
        // The level is kept in the record as well as written back, and the two must agree.
        EXPECT_EQ(row.expected, run.caps.gles.level);
    }
}

// The text behind the version number becomes the driver version, so "OpenGL ES 3.0 Vendor build
// 7.1" yields major 3 and "Vendor build 7.1".
TEST_F(GraphicsCapsGLESTests, VersionStringGivesESVersionAndDriverText)
{
    ScriptedDriver driver;
    driver.version = "OpenGL ES 3.0 Vendor build 7.1";
    CapsRun run = RunCaps(driver, kContextLevelES30);
    EXPECT_EQ(3, run.caps.gles.esMajorVersion);
    EXPECT_EQ("Vendor build 7.1", run.caps.driverVersionString);
    EXPECT_EQ("OpenGL ES 3.0 Vendor build 7.1", run.caps.fixedVersionString);
    // The newline is part of the search, so the line has to end right after the major version.
    EXPECT_NE(std::string::npos, run.console.find("GLES:     3\n"));

    // Without the ES prefix the string counts as desktop: "OpenGL " is put in front, the ES major
    // version is 0 and the driver text is "n/a". The integers still say 3.0, so these fields come
    // from the string alone.
    driver.version = "4.5 Core";
    run = RunCaps(driver, kContextLevelES30);
    EXPECT_EQ("OpenGL 4.5 Core", run.caps.fixedVersionString);
    EXPECT_EQ(0, run.caps.gles.esMajorVersion);
    EXPECT_EQ("n/a", run.caps.driverVersionString);
}

TEST_F(GraphicsCapsGLESTests, LimitsAreClampedToTheEngineTables)
{
    ScriptedDriver driver;
    driver.limits = {{GL_MAX_VERTEX_ATTRIBS, 16}, {GL_MAX_COLOR_ATTACHMENTS, 4}};
    const CapsRun run = RunCaps(driver, kContextLevelES30);
    // The driver offers 16 attributes and 48 combined texture units, but the record stops at 15
    // and 32. The 4 colour attachments are below the cap and pass through unchanged.
    EXPECT_EQ(15, run.caps.gles.maxVertexAttributes);
    EXPECT_EQ(32, run.caps.maxTextureUnits);
    EXPECT_EQ(4, run.caps.maxRenderTargets);
    EXPECT_NE(0u, run.caps.shaderCaps & 0x8u);
    EXPECT_EQ(0u, run.caps.shaderCaps & 0x10u);
}

// The extension is listed in every run here, so a missing swizzle flag can only come from the
// renderer string.
TEST_F(GraphicsCapsGLESTests, OldRadeonHasNoSwizzleOnAnyLevel)
{
    ScriptedDriver driver;
    driver.renderer = "ATI Radeon HD 4850";
    driver.extensions = {"GL_ARB_texture_swizzle"};
    for (ContextLevelGLES level : {kContextLevelES20, kContextLevelES30})
    {
        // Keeps the context version in step with the level, so that the ES 2 turn really runs on a
        // 2.0 context.
        driver.major = level == kContextLevelES20 ? 2 : 3;
        EXPECT_FALSE(RunCaps(driver, level).caps.gles.hasTextureSwizzle) << level;
    }
    driver.renderer = "Radeon HD 7850";
    EXPECT_TRUE(RunCaps(driver, kContextLevelES30).caps.gles.hasTextureSwizzle);
}

TEST_F(GraphicsCapsGLESTests, ForceClampedLevelOneReportsOnlyTheLevel)
{
    ScriptedDriver driver;
    driver.major = 2;
    driver.version = "OpenGL ES 2.0";
    driver.extensions = {"GL_EXT_sRGB", "GL_EXT_pvrtc_sRGB", "GL_EXT_texture_filter_anisotropic", "GL_OES_texture_npot",
        "GL_EXT_texture_compression_s3tc", "GL_IMG_texture_compression_pvrtc", "GL_KHR_texture_compression_astc_ldr",
        "GL_OES_compressed_ETC1_RGB8_texture"};
    // The unclamped run shows that this driver does give the features; without it the zeros
    // further down could just mean that the extensions were not recognised.
    const CapsRun open = RunCaps(driver, kContextLevelES20);
    EXPECT_TRUE(open.caps.gles.hasSRGBTextures);
    EXPECT_EQ(16, open.caps.maxAnisotropy);
    EXPECT_EQ(NPOTSupport::kFull, open.caps.npotSupport);
    for (int format : {97, 113, 130, 118})
        EXPECT_NE(0u, open.caps.formatCaps[format] & kFormatUsageSample) << format;

    static const char* arguments[] = {"test", "-force-clamped"};
    // Must follow the open run, because the argument affects every set-up from here until TearDown
    // resets it.
    InitializeArguments(2, arguments);
    const CapsRun clamped = RunCaps(driver, kContextLevelES20);
    EXPECT_TRUE(clamped.caps.gles.forceClamped);
    EXPECT_FALSE(clamped.caps.gles.hasSRGBTextures);
    // The driver still reports 16 here, as in the open run; the clamp brings it down to 1, which
    // goes with the filter flag being off.
    EXPECT_EQ(1, clamped.caps.maxAnisotropy);
    EXPECT_FALSE(clamped.caps.hasAnisotropicFilter);
    EXPECT_EQ(NPOTSupport::kRestricted, clamped.caps.npotSupport);
    // Covers the four formats shown to be sampled above and further ones besides; none may keep
    // the sample bit, although the extensions are still listed.
    for (int format : {96, 97, 99, 101, 110, 113, 117, 118, 129, 130, 140})
        EXPECT_EQ(0u, clamped.caps.formatCaps[format] & kFormatUsageSample) << format;
}

// RunCaps installs a complete GL table of its own, so this test does the steps by hand to be able
// to remove one function in between.
TEST_F(GraphicsCapsGLESTests, ListedExtensionWithoutEntryPointsRaisesNoFlag)
{
    ScriptedDriver driver;
    driver.extensions = {"GL_EXT_debug_label"};
    RecordingGLES gl;
    ApiGLES api;
    gl.Install(api);
    gl.integers[GL_MAJOR_VERSION] = 3;
    // Comes after Install, which would otherwise fill the pointer in again.
    api.glLabelObjectEXT = nullptr;
    GLExtensionList list(driver.extensions.begin(), driver.extensions.end());
    ParseExtensionList(list);
    GraphicsCaps caps;
    ContextLevelGLES level = kContextLevelES30;
    ConsoleCapture console;
    InitGraphicsCapsGLES(api, caps, level, list);
    EXPECT_FALSE(caps.gles.hasDebugLabel);
    EXPECT_NE(std::string::npos, console.Text().find("debug labels turned off"));

    // Restores the entry point and changes nothing else, so the flag now being raised is down to
    // the function pointer.
    gl.Install(api);
    InitGraphicsCapsGLES(api, caps, level, list);
    EXPECT_TRUE(caps.gles.hasDebugLabel);
}

TEST_F(GraphicsCapsGLESTests, ProgramTypesFollowTheLevel)
{
    struct Row
    {
        int major, minor;
        ContextLevelGLES level;
        std::vector<int32_t> types;
    };
    // The comparison covers order as well as content: ES 3.2 has to list 4, 3, 2 in that sequence.
    const Row rows[] = {
        {2, 0, kContextLevelES20, {5}},
        {3, 0, kContextLevelES30, {4}},
        {3, 2, kContextLevelES32, {4, 3, 2}},
        {4, 5, kContextLevelGL45, {6, 7, 8}},
        {3, 2, kContextLevelGL32, {6}},
    };
    for (const Row& row : rows)
    {
        ScriptedDriver driver;
        driver.major = row.major;
        driver.minor = row.minor;
        const CapsRun run = RunCaps(driver, row.level);
        // Copies just the counted entries of the array, so whatever lies behind the count does not
        // affect the comparison.
        std::vector<int32_t> types(run.caps.gles.supportedProgramTypes, run.caps.gles.supportedProgramTypes + run.caps.gles.supportedProgramTypeCount);
        EXPECT_EQ(row.types, types) << row.level;
    }
}

// GPU fences are reported where the frames' fence sync objects are: ES 3 and desktop levels
// with the three entry points, never ES 2.
TEST_F(GraphicsCapsGLESTests, GPUFencesFollowTheFenceSyncObjects)
{
    struct Row
    {
        int major, minor;
        ContextLevelGLES level;
        bool withEntryPoints;
        bool fences;
    };
    // The ES 2 row has the entry points and still expects no fences, so the level is tested
    // separately from the functions; the third row does the opposite, with a sufficient level and
    // glFenceSync missing.
    const Row rows[] = {
        {2, 0, kContextLevelES20, true, false},
        {3, 0, kContextLevelES30, true, true},
        {3, 0, kContextLevelES30, false, false},
        {4, 5, kContextLevelGL45, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.level << (row.withEntryPoints ? "" : " without glFenceSync"));
        RecordingGLES gl;
        ApiGLES api;
        gl.Install(api);
        gl.integers[GL_MAJOR_VERSION] = row.major;
        gl.integers[GL_MINOR_VERSION] = row.minor;
        if (!row.withEntryPoints)
            api.glFenceSync = nullptr;
        GLExtensionList list;
        ParseExtensionList(list);
        GraphicsCaps caps;
        ContextLevelGLES level = row.level;
        ConsoleCapture console;
        InitGraphicsCapsGLES(api, caps, level, list);
        EXPECT_EQ(row.fences, caps.gles.hasFenceSync);
        // The engine-wide flag and the GLES one must agree, since code outside this back end reads
        // the former.
        EXPECT_EQ(row.fences, caps.hasGPUFences);
    }
}

TEST_F(GraphicsCapsGLESTests, ComparisonSamplersAreCoreFromES3AndAnExtensionOnES2)
{
    struct Row
    {
        int major, minor;
        const char* version;
        ContextLevelGLES level;
        bool extension;
        bool shadowMaps;
    };
    // On ES 2 the extension alone decides between the first two rows; the ES 3 rows leave it out
    // and still expect comparison samplers.
    const Row rows[] = {
        {2, 0, "OpenGL ES 2.0 Mesa", kContextLevelES20, false, false},
        {2, 0, "OpenGL ES 2.0 Mesa", kContextLevelES20, true, true},
        {3, 0, "OpenGL ES 3.0 Mesa", kContextLevelES30, false, true},
        {3, 2, "OpenGL ES 3.2 Mesa", kContextLevelES32, false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.version << (row.extension ? " with GL_EXT_shadow_samplers" : ""));
        ScriptedDriver driver;
        driver.major = row.major;
        driver.minor = row.minor;
        driver.version = row.version;
        if (row.extension)
            driver.extensions.push_back("GL_EXT_shadow_samplers");
        const CapsRun run = RunCaps(driver, row.level);
        EXPECT_EQ(row.shadowMaps, run.caps.gles.hasShadowSamplers);
        EXPECT_EQ(row.shadowMaps, run.caps.hasNativeShadowMap);
        // Drops the extension parsed for this row, so that the ES 3.0 row after it cannot owe its
        // result to a leftover name.
        ClearExtensions();
    }
}

// The format table and the per-format words on scripted capabilities.
TEST_F(GraphicsCapsGLESTests, FormatRowsFollowTheCapabilities)
{
    GraphicsCaps caps;
    // The first table sees sRGB support and nothing else; the flags for the ES 3 table are added
    // to the same record later, after es2 has been initialised.
    caps.gles.hasSRGBTextures = true;
    TranslateGLES es2;
    es2.Init(caps, kContextLevelES20);
    EXPECT_EQ(0x8C42u, es2.GetFormatRow(4).internalFormat); // GL_SRGB_ALPHA_EXT
    EXPECT_EQ(0x8C42u, es2.GetFormatRow(4).format);
    EXPECT_EQ(0x1909u, es2.GetFormatRow(5).internalFormat); // GL_LUMINANCE without RG
    EXPECT_EQ(0x1909u, es2.GetFormatRow(5).format);
    EXPECT_EQ(4u, es2.FormatFromInternalFormat(0x8C42));
    // ES 2 takes half floats through an extension whose type constant differs from the core
    // GL_HALF_FLOAT of ES 3, so the row has to carry the OES value.
    EXPECT_EQ(uint32_t(GL_HALF_FLOAT_OES), es2.GetFormatRow(48).type);

    caps.gles.hasTextureStorage = true;
    caps.gles.hasTextureRG = true;
    caps.gles.hasPackedDepthStencil = true;
    caps.gles.hasDepth24 = true;
    TranslateGLES es3;
    es3.Init(caps, kContextLevelES30);
    EXPECT_EQ(uint32_t(GL_SRGB8_ALPHA8), es3.GetFormatRow(4).internalFormat);
    // Looking up by internal format accepts more than the table's own value: row 4 now holds
    // GL_SRGB8_ALPHA8, yet the unsized 0x8C42 still leads back to 4.
    EXPECT_EQ(4u, es3.FormatFromInternalFormat(0x8C42));
    EXPECT_EQ(8u, es3.FormatFromInternalFormat(GL_RGBA8));
    // An unknown internal format gives 8, the same answer as GL_RGBA8, so a caller cannot tell the
    // two apart by the result.
    EXPECT_EQ(8u, es3.FormatFromInternalFormat(0x1234));
    EXPECT_EQ(120u, es3.FormatFromInternalFormat(0x8D64)); // ETC1
    const FormatRowGLES& depthStencil = es3.GetFormatRow(92);
    EXPECT_EQ(uint32_t(GL_DEPTH24_STENCIL8), depthStencil.internalFormat);
    EXPECT_EQ(uint32_t(GL_DEPTH_STENCIL), depthStencil.format);
    EXPECT_EQ(uint32_t(GL_UNSIGNED_INT_24_8), depthStencil.type);
    // Compares the whole flag word, so the storage flag must be the only one set.
    EXPECT_EQ(kFormatUseStorage, es3.GetFormatRow(8).flags);
    EXPECT_EQ(0u, es3.GetFormatRow(54).flags); // alpha without swizzle
    EXPECT_EQ(0u, es3.GetFormatRow(77).internalFormat);
    EXPECT_EQ(2u, es3.DimensionFromSamplerType(GL_SAMPLER_2D_SHADOW));
    EXPECT_EQ(5u, es3.DimensionFromSamplerType(GL_SAMPLER_2D_ARRAY));
    // Array shadow samplers have no dimension here, although plain 2D shadow samplers count as 2
    // and plain arrays as 5.
    EXPECT_EQ(kUnknownTextureDimension, es3.DimensionFromSamplerType(GL_SAMPLER_2D_ARRAY_SHADOW));
    EXPECT_EQ(2u, DimensionFromTarget(GL_TEXTURE_2D_MULTISAMPLE));
    EXPECT_EQ(4u, DimensionFromTarget(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(kUnknownTextureDimension, DimensionFromTarget(0x1234));
    // Integer vertex attributes entered OpenGL ES with 3.0, so the same vertex format is an
    // integer one there and not on ES 2.
    EXPECT_TRUE(es3.GetVertexFormat(6).integer);
    EXPECT_FALSE(es2.GetVertexFormat(6).integer);
}

TEST_F(GraphicsCapsGLESTests, FormatWordsOfEdgeCases)
{
    ScriptedDriver driver;
    driver.major = 2;
    driver.version = "OpenGL ES 2.0";
    // Half float textures are listed without the separate extension for filtering them linearly,
    // which is why format 48 can be sampled but lacks the linear bit.
    driver.extensions = {"GL_OES_texture_half_float", "GL_APPLE_framebuffer_multisample"};
    driver.limits = {{GL_RED_BITS, 5}, {GL_GREEN_BITS, 6}, {GL_BLUE_BITS, 5}};
    const CapsRun es2 = RunCaps(driver, kContextLevelES20);
    const uint32_t rgbaHalf = es2.caps.formatCaps[48];
    EXPECT_NE(0u, rgbaHalf & kFormatUsageSample);
    EXPECT_EQ(0u, rgbaHalf & kFormatUsageLinear);
    EXPECT_EQ(69u, es2.caps.defaultLDRFormat[0]); // B5G6B5 UNorm
    EXPECT_EQ(4, es2.caps.gles.maxAASamples);
    for (int format = 1; format < kGraphicsFormatCount; ++format)
    {
        // The mask 0x3C00 covers bits 10 to 13. With the 4 samples reported by the driver, a
        // renderable format has exactly bits 10 and 11 set (0xC00), and any other format has none
        // of the four.
        const uint32_t msaa = es2.caps.formatCaps[format] & 0x3C00u;
        EXPECT_EQ((es2.caps.formatCaps[format] & kFormatUsageRender) != 0 ? 0xC00u : 0u, msaa) << format;
    }

    // Only the colour bits of the default framebuffer change: 5/6/5 gave format 69, and 8/8/8
    // gives 8.
    driver.limits = {{GL_RED_BITS, 8}, {GL_GREEN_BITS, 8}, {GL_BLUE_BITS, 8}};
    EXPECT_EQ(8u, RunCaps(driver, kContextLevelES20).caps.defaultLDRFormat[0]);
}

TEST_F(GraphicsCapsGLESTests, WhatTheStartUpCheckReads)
{
    ScriptedDriver driver;
    driver.major = 3;
    driver.minor = 1;
    // The context is 3.1 but the level asked for is ES 3.0; the API version in the record follows
    // the context and so reads 3.1.
    const CapsRun run = RunCaps(driver, kContextLevelES30);
    EXPECT_EQ(2, run.caps.requiredGLESLevel);
    EXPECT_EQ(3, run.caps.apiVersionMajor);
    EXPECT_EQ(1, run.caps.apiVersionMinor);
    EXPECT_TRUE(run.caps.hasLinearRendering);
    EXPECT_TRUE(run.caps.hasMipStreaming);
    EXPECT_EQ("", std::string(CheckGraphicsRequirements(run.caps, GfxDeviceRenderer::kOpenGLES3x, ColorSpace::Linear).c_str()));

    // The test hook reports an older driver to the check only.
    static const char* arguments[] = {"test", "-force-reported-gl-version", "2.0"};
    InitializeArguments(3, arguments);
    const CapsRun old = RunCaps(driver, kContextLevelES30);
    // The real major version stays 3 while the version for the check becomes 2.0, so the set-up
    // itself still runs as on the actual driver.
    EXPECT_EQ(3, old.caps.gles.glMajor);
    EXPECT_EQ(2, old.caps.apiVersionMajor);
    EXPECT_EQ(0, old.caps.apiVersionMinor);
    // The message is compared in full: it quotes the renderer string and the overridden version
    // 2.0.
    EXPECT_EQ("OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.0",
        std::string(CheckGraphicsRequirements(old.caps, GfxDeviceRenderer::kOpenGLES3x, ColorSpace::Gamma).c_str()));
}
