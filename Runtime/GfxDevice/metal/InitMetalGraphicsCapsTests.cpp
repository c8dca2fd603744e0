#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <cstdlib>
#include <memory>

namespace
{
    class InitMetalGraphicsCapsTest : public MetalDeviceTestFixture
    {
    protected:
        // The capabilities of a device of this profile on this OS version.
        std::unique_ptr<GraphicsCaps> CapsOf(const MTLStandInProfile& profile, int osVersion)
        {
            // Profile, OS version and global device all have to be in place before
            // InitMetalGraphicsCaps, which reads them while it runs. They are shared state, so
            // each call replaces what the previous one set.
            UseProfile(profile);
            s_OSVersion = osVersion;
            GetMetalGlobals().device = s_Device;
            auto caps = std::make_unique<GraphicsCaps>();
            InitMetalGraphicsCaps(*caps);
            return caps;
        }
        static MTLStandInProfile Profile(const char* name, std::vector<uint32_t> featureSets)
        {
            MTLStandInProfile profile;
            profile.name = name;
            profile.featureSets = std::move(featureSets);
            return profile;
        }
    };
}

TEST_F(InitMetalGraphicsCapsTest, TableOverProfilesAndOSVersions)
{
    struct Case
    {
        const char* what;
        const char* name;
        std::vector<uint32_t> featureSets;
        int os;
        bool intel;
        int textureSize;
        int renderTargets;
        bool index32;
        bool fences;
        bool heaps;
    };
    // In the feature set lists 1 is family 2 v1, 4 is family 3 v1 and 5 is family 1 v3. The rows
    // vary one condition at a time: the A9 at 99999 loses fences, and heaps with them although 5
    // is listed, while at 100000 without 5 it keeps fences and loses only heaps. The Intel rows
    // sit on both sides of the 101303 limit and vary the case of the name.
    const Case cases[] = {
        {"no family 1 v3 or 3 v1", "Apple A7 GPU", {0}, 90300, false, 16384, 4, true, false, false},
        {"family 1 v3 only", "Apple A7 GPU", {0, 2, 5}, 100000, false, 8192, 4, true, true, true},
        {"family 3 v1", "Apple A9 GPU", {0, 1, 4, 5}, 100000, false, 16384, 8, true, true, true},
        {"fences need iOS 10", "Apple A9 GPU", {0, 1, 4, 5}, 99999, false, 16384, 8, true, false, false},
        {"heaps need family 1 v3", "Apple A9 GPU", {0, 1, 4}, 100000, false, 16384, 8, true, true, false},
        {"Intel in any case", "Stand-in INTEL(R) Graphics", {0}, 101303, true, 16384, 4, false, true, false},
        {"Intel above 10.13.3", "stand-in intel iris", {0}, 101304, true, 16384, 4, true, true, false},
    };
    for (const Case& c : cases)
    {
        // Puts the row's description into each failure message, as the expectations below are
        // shared by all rows.
        SCOPED_TRACE(c.what);
        const std::unique_ptr<GraphicsCaps> caps = CapsOf(Profile(c.name, c.featureSets), c.os);
        EXPECT_EQ(c.name, caps->rendererString);
        EXPECT_EQ("Apple", caps->vendorString);
        EXPECT_EQ("Metal", caps->driverVersionString);
        EXPECT_EQ(c.intel, caps->metal.vendorIntel);
        EXPECT_EQ(c.textureSize, caps->maxTextureSize);
        EXPECT_EQ(c.textureSize, caps->maxCubeMapSize);
        EXPECT_EQ(c.textureSize, caps->maxRenderTextureSize);
        EXPECT_EQ(c.renderTargets, caps->maxRenderTargets);
        EXPECT_EQ(c.index32, caps->has32BitIndexBuffer);
        EXPECT_EQ(c.fences, caps->metal.hasFences);
        EXPECT_EQ(c.heaps, caps->metal.hasHeaps);
        EXPECT_EQ(c.os > 99999, caps->metal.isOS10OrLater);
        EXPECT_EQ(512.0f, caps->videoMemoryMB);
        EXPECT_EQ(16, caps->maxAnisotropy);
        EXPECT_EQ(31, caps->maxTextureUnits);
        EXPECT_EQ(65536, caps->maxConstantBufferSize);
        EXPECT_EQ(2048, caps->metal.max3DTextureSize);
        // Texture rows run top down: left at OpenGL's, render textures were drawn upside down.
        EXPECT_FALSE(caps->usesOpenGLTextureCoords);
    }
}

TEST_F(InitMetalGraphicsCapsTest, FamilyBitsAndDefaultFormats)
{
    const std::unique_ptr<GraphicsCaps> older = CapsOf(Profile("Apple A7 GPU", {0}), 110000);
    EXPECT_EQ(0x10CEEBu, older->shaderCaps);
    EXPECT_FALSE(older->hasMemorylessSurfaces);
    EXPECT_TRUE(older->metal.needsLoadActionWorkaround);
    EXPECT_EQ(uint32_t(kFormatBGRA8_UNorm), older->defaultLDRFormat[0]);
    EXPECT_EQ(uint32_t(kFormatBGRA8_SRGB), older->defaultLDRFormat[1]);
    // The & 0xFF leaves out the hazard tracking bit 0x100, which is checked with the newer device
    // below. The mask is global, so it must be read before the next CapsOf overwrites it.
    EXPECT_EQ(0x21u | 0x10u, GetMetalGlobals().bufferOptionMask & 0xFFu);

    // Set 7 is family 3 v2, which turns on memoryless surfaces, deferred store actions and wide
    // colour together.
    const std::unique_ptr<GraphicsCaps> newer = CapsOf(Profile("Apple A10 GPU", {0, 1, 4, 5, 7}), 110000);
    EXPECT_EQ(0x10CEEBu | 0x10u | 0x30000u, newer->shaderCaps);
    EXPECT_TRUE(newer->hasMemorylessSurfaces);
    EXPECT_TRUE(newer->metal.hasMemorylessOnOS10);
    EXPECT_TRUE(newer->metal.hasDeferredStoreActions);
    EXPECT_TRUE(newer->metal.hasWideColor);
    EXPECT_FALSE(newer->metal.needsLoadActionWorkaround);
    // Cube arrays are not claimed: no support flag, no shader bit 0x2000.
    EXPECT_FALSE(newer->hasCubeArrayTextures);
    EXPECT_EQ(0u, newer->shaderCaps & 0x2000u);
    EXPECT_EQ(0x131u, GetMetalGlobals().bufferOptionMask); // iOS 10 with fences: untracked hazards

    // The profile equals that of the older device; only the OS version differs, so the mask loses
    // 0x10 and 0x100.
    const std::unique_ptr<GraphicsCaps> before10 = CapsOf(Profile("Apple A7 GPU", {0}), 90300);
    EXPECT_EQ(0x21u, GetMetalGlobals().bufferOptionMask);
}

TEST_F(InitMetalGraphicsCapsTest, FormatWordOfFormatZeroFollowsTheSampleCounts)
{
    struct Case { std::vector<NSUInteger> counts; uint32_t word; };
    // The base word is 0x231, and counts 2, 4 and 8 add 0x400, 0x800 and 0x1000. The {1, 4} row
    // gives 0x231 | 0x800 = 0xA31, showing that support for 4 does not bring in the bit for 2.
    const Case cases[] = {
        {{1}, 0x231u},
        {{1, 2}, 0x631u},
        {{1, 2, 4}, 0xE31u},
        {{1, 2, 4, 8}, 0x1E31u},
        {{1, 4}, 0xA31u},
    };
    for (const Case& c : cases)
    {
        MTLStandInProfile profile = Profile("Apple A9 GPU", {0, 1, 4, 5});
        profile.sampleCounts = c.counts;
        const std::unique_ptr<GraphicsCaps> caps = CapsOf(profile, 110000);
        EXPECT_EQ(c.word, caps->formatCaps[0]) << c.counts.size();
        EXPECT_EQ(c.word, caps->formatCaps[kFormatDepthAuto]);
        EXPECT_EQ(caps->formatCaps[4] & 0x30u, caps->formatCaps[kFormatARGB8_SRGB]);
        // This word may hold further bits from the format tables, so only the presence of the
        // expected ones is checked.
        EXPECT_EQ(c.word, caps->formatCaps[kFormatBGRA8_UNorm] & c.word);
    }
}

TEST_F(InitMetalGraphicsCapsTest, FunctionLabelsFollowTheProtocol)
{
    MTLStandInProfile profile = Profile("Apple A9 GPU", {0});
    EXPECT_TRUE(CapsOf(profile, 110000)->metal.hasFunctionLabels);
    profile.functionSetLabel = false;
    profile.optimizeContentsForGPUAccess = false;
    const std::unique_ptr<GraphicsCaps> caps = CapsOf(profile, 110000);
    EXPECT_FALSE(caps->metal.hasFunctionLabels);
    EXPECT_FALSE(caps->metal.hasOptimizeContentsForGPUAccess);
}

TEST_F(InitMetalGraphicsCapsTest, SplittingCommits)
{
    struct Case { const char* value; bool split; const char* line; };
    const Case cases[] = {{"0", false, "Metal command buffer splitting enabled: 0\n"}, {"1", true, "Metal command buffer splitting enabled: 1\n"}};
    for (const Case& c : cases)
    {
        // The variable is read while the device is made, so it has to be set before MakeDevice,
        // and the console capture has to be running by then to see the line.
        setenv("TRELM_METAL_SPLITTING_CB_COMMITS", c.value, 1);
        ConsoleCapture console;
        ASSERT_NE(nullptr, MakeDevice());
        EXPECT_NE(std::string::npos, console.Text().find(c.line));
        EXPECT_EQ(c.split, GetGraphicsCaps().metal.splitCommandBufferCommits);

        // Holding a reference keeps the command buffer alive, so its status can still be read
        // after it is submitted.
        MTLRef<MTLCommandBuffer> buffer(device->GetCommandBuffer(true));
        device->SubmitCommandBuffer();
        // Later states such as scheduled and completed have higher values than committed, so the
        // comparison also holds if the buffer has already moved on.
        EXPECT_EQ(c.split, buffer->status() >= MTLCommandBufferStatusCommitted);
        // With a pass open, the commit waits for its end.
        MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MetalNewObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor));
        device->StartRenderEncoder(pass.get());
        MTLRef<MTLCommandBuffer> inPass(device->GetCommandBuffer(false));
        device->SubmitCommandBuffer();
        EXPECT_EQ(MTLCommandBufferStatusNotEnqueued, inPass->status());
        // Ending the pass carries out the commit that was put off, and again only when splitting
        // is on.
        device->FinishCurrentPass(true);
        EXPECT_EQ(c.split, inPass->status() >= MTLCommandBufferStatusCommitted);
        DestroyDevice();
        // Cleared so that the device made after the loop sees no variable at all, which differs
        // from a value of 0: that one still logs.
        unsetenv("TRELM_METAL_SPLITTING_CB_COMMITS");
    }
    ConsoleCapture console;
    ASSERT_NE(nullptr, MakeDevice());
    EXPECT_EQ(std::string::npos, console.Text().find("splitting")); // unset: no line
}
