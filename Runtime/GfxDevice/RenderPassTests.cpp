/*
 * Checks the render-pass code on a recording device: the load and store actions worked out per
 * subpass, the emulation's target changes, clears and input bindings, the logged errors and the
 * resolves at the end. The fixture supplies four surfaces and a hook that notes global textures.
 * Each test builds a RenderPassSetup with Add and Subpass, then either computes its actions or
 * runs it through the device's Begin, Next and End calls. Results are read back from the kept
 * set-ups, the device's call counts, the texture list and the captured log.
 */
#include "Runtime/GfxDevice/RenderPassSetup.h"

#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // The recording device keeping every set-up it is given whole.
    class PassDevice : public RecordingGfxDevice
    {
    public:
        // Held by value, so a set-up can be inspected after its pass has ended; the surface
        // pointers inside still refer to the fixture's surfaces.
        std::vector<RenderTargetSetup> setups;
        void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
        {
            setups.push_back(setup);
            RecordingGfxDevice::SetRenderTargetsImpl(setup);
        }
    };

    // At namespace scope because the hook lambda captures nothing; SetUp empties it so that one
    // test's bindings do not reach the next.
    std::vector<std::pair<int32_t, uint32_t>> s_GlobalTextures;

    struct RenderPassTests : ::testing::Test
    {
        PassDevice device;
        // 0 to 2 are colour surfaces and 3 is the depth surface, all 64x64 with one sample until a
        // test changes them.
        RenderSurfaceBase surfaces[4];

        void SetUp() override
        {
            for (int i = 0; i < 4; ++i)
            {
                // A full reset, since the table of invalid set-ups runs SetUp again between cases
                // that alter sizes and sample counts.
                surfaces[i] = RenderSurfaceBase();
                surfaces[i].width = surfaces[i].height = 64;
                // Distinct IDs, 100 to 103, show which surface was bound as a texture.
                surfaces[i].textureID = uint32_t(100 + i);
            }
            surfaces[3].colorSurface = false;
            s_GlobalTextures.clear();
            GfxDeviceShaderHooks hooks;
            hooks.setGlobalTexture = [](int32_t id, uint32_t texture, int32_t) { s_GlobalTextures.emplace_back(id, texture); };
            SetGfxDeviceShaderHooks(hooks);
        }
        void TearDown() override { SetGfxDeviceShaderHooks({}); }

        // The reference points into setup.attachments: use it before the next Add, which may move
        // the elements.
        RenderPassAttachment& Add(RenderPassSetup& setup, int surface, int32_t load, int32_t store)
        {
            RenderPassAttachment attachment;
            attachment.surface = &surfaces[surface];
            attachment.loadAction = load;
            attachment.storeAction = store;
            setup.attachments.push_back(attachment);
            return setup.attachments.back();
        }
        static RenderSubPass Subpass(std::initializer_list<int32_t> colors, std::initializer_list<int32_t> inputs = {}, uint8_t flags = 0)
        {
            RenderSubPass subpass;
            for (int32_t c : colors)
                subpass.colors.push_back(c);
            for (int32_t i : inputs)
                subpass.inputs.push_back(i);
            subpass.flags = flags;
            return subpass;
        }
    };
}

// Attachment 0 cleared, 1 and 2 don't care (2 read as an input in subpass 1), depth cleared and
// discarded: what each subpass loads and stores.
TEST_F(RenderPassTests, EachSubpassLoadsAndStoresWhatTheRestOfThePassNeeds)
{
    RenderPassSetup setup;
    Add(setup, 0, kLoadActionClear, kStoreActionStore);
    Add(setup, 1, kLoadActionDontCare, kStoreActionDontCare);
    Add(setup, 2, kLoadActionDontCare, kStoreActionDontCare);
    Add(setup, 3, kLoadActionClear, kStoreActionDontCare);
    // Depth takes part through this index alone and is in neither subpass's lists, yet it is
    // expected to be live in both.
    setup.depthIndex = 3;
    setup.subpasses.push_back(Subpass({0, 1, 2}));
    setup.subpasses.push_back(Subpass({0, 1}, {2}));
    dynamic_array<RenderSubPassActions> actions;
    ComputeRenderSubPassActions(setup, actions);
    ASSERT_EQ(2u, actions.size());
    struct Row
    {
        // colour is a position in the subpass's colour list, not an attachment index; the two
        // agree here because both lists count up from attachment 0.
        int subpass, colour;
        int32_t load, store;
        const char* why;
    } const rows[] = {
        {0, 0, kLoadActionClear, kStoreActionStore, "cleared where it is first written"},
        {1, 0, kLoadActionLoad, kStoreActionStore, "loaded where it is written again"},
        {0, 1, kLoadActionDontCare, kStoreActionStore, "stored for the next subpass writing it"},
        {1, 1, kLoadActionLoad, kStoreActionDontCare, "discarded after its last write"},
        {0, 2, kLoadActionDontCare, kStoreActionStore, "stored: a later subpass reads it"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.load, actions[row.subpass].colorLoad[row.colour]);
        EXPECT_EQ(row.store, actions[row.subpass].colorStore[row.colour]);
    }
    // Depth is carried across like colour: its own clear applies in subpass 0 and its own discard
    // in subpass 1, with a store and a load between them to keep the contents.
    EXPECT_EQ(kLoadActionClear, actions[0].depthLoad);
    EXPECT_EQ(kStoreActionStore, actions[0].depthStore);
    EXPECT_EQ(kLoadActionLoad, actions[1].depthLoad);
    EXPECT_EQ(kStoreActionDontCare, actions[1].depthStore);
}

TEST_F(RenderPassTests, TheEmulationSetsTargetsClearsOnceAndBindsInputs)
{
    RenderPassSetup setup;
    RenderPassAttachment& cleared = Add(setup, 0, kLoadActionClear, kStoreActionStore);
    cleared.clearValue[0] = 0.25f;
    // Packs to 0xF0200003: slice 3 in the low bits, mip 2 as 0x200000, face -1 as the top four
    // bits set. The signed shift in Face() brings back -1, which the checks on the first set-up
    // rely on.
    cleared.subresource = RenderPassAttachment::PackSubresource(3, 2, -1);
    Add(setup, 1, kLoadActionLoad, kStoreActionStore);
    setup.subpasses.push_back(Subpass({0}));
    // Draws into attachment 1 while reading attachment 0; the flag byte of 1 is what adds 0x40 to
    // this subpass's set-up.
    setup.subpasses.push_back(Subpass({1}, {0}, 1));
    device.BeginRenderPassChecked(setup);
    EXPECT_EQ(0, device.GetCurrentSubPass());
    device.NextSubPassChecked();
    device.EndRenderPassChecked();
    EXPECT_EQ(-1, device.GetCurrentSubPass());

    // Only attachment 0 asks for a clear, and only subpass 0 draws into it, so moving to the
    // second subpass must not clear again.
    EXPECT_EQ(1, device.Count("Clear"));
    // One set-up per subpass; ending the pass binds nothing more.
    ASSERT_EQ(2u, device.setups.size());
    const RenderTargetSetup& first = device.setups[0];
    EXPECT_EQ(1u, first.colorCount);
    EXPECT_EQ(&surfaces[0], first.color[0]);
    EXPECT_EQ(kRenderTargetFlagRenderPass, first.flags);
    EXPECT_EQ(3, first.slice);
    EXPECT_EQ(2, first.mipLevel);
    EXPECT_EQ(-1, first.cubeFace);
    EXPECT_EQ(kLoadActionClear, first.colorLoadAction[0]);
    const RenderTargetSetup& second = device.setups[1];
    EXPECT_EQ(&surfaces[1], second.color[0]);
    // 0x20 | 0x40 = 0x60, against a plain 0x20 for the first subpass.
    EXPECT_EQ(kRenderTargetFlagRenderPass | kRenderTargetFlagSubPass, second.flags);
    // depthIndex was left at -1, so no depth surface is bound.
    EXPECT_EQ(nullptr, second.depth);

    FastPropertyName input;
    input.Init("_TrelmFBInput0");
    // Subpass 0 has no inputs, so the single binding comes from the step to subpass 1 and carries
    // surface 0's texture ID, 100.
    ASSERT_EQ(1u, s_GlobalTextures.size());
    EXPECT_EQ(input.index, s_GlobalTextures[0].first);
    EXPECT_EQ(surfaces[0].textureID, s_GlobalTextures[0].second);
}

TEST_F(RenderPassTests, MisuseIsLoggedAndThePassStillEnds)
{
    RenderPassSetup setup;
    Add(setup, 0, kLoadActionLoad, kStoreActionStore);
    setup.subpasses.push_back(Subpass({0}));
    TestLogCapture log;
    // No pass has begun yet: both calls log an error and must leave the device able to begin one.
    device.NextSubPassChecked();
    device.EndRenderPassChecked();
    device.BeginRenderPassChecked(setup);
    // The pass has one subpass, so this steps from index 0 to 1, one past the last.
    device.NextSubPassChecked();
    EXPECT_EQ(1, device.GetCurrentSubPass()) << "the index stays past the end";
    device.EndRenderPassChecked();
    EXPECT_EQ(-1, device.GetCurrentSubPass());
    // Errors in call order. The final EndRenderPassChecked adds none, although the index was past
    // the end.
    const std::vector<std::string> expected = {"NextSubPass: Not inside a renderpass", "EndRenderPass: Not inside a renderpass", "NextSubPass: Already at the last subpass"};
    EXPECT_EQ(expected, log.Errors());
}

TEST_F(RenderPassTests, InvalidSetUpsAreRefusedWithTheirFirstFault)
{
    struct Case
    {
        const char* message;
        // A plain function pointer, so the lambdas cannot capture and are handed the fixture to
        // reach its surfaces and Add.
        void (*make)(RenderPassTests& test, RenderPassSetup& setup);
    } const cases[] = {
        {"BeginRenderPass: No attachments specified", [](RenderPassTests&, RenderPassSetup& setup) { setup.subpasses.push_back(Subpass({})); }},
        {"BeginRenderPass: No subpasses specified", [](RenderPassTests& t, RenderPassSetup& setup) { t.Add(setup, 0, 0, 0); }},
        {"BeginRenderPass: Attachment surface == NULL", [](RenderPassTests& t, RenderPassSetup& setup) {
             t.Add(setup, 0, 0, 0).surface = nullptr;
             setup.subpasses.push_back(Subpass({0}));
         }},
        {"BeginRenderPass: Attachment resolutions must match: (1024x1024) vs (512x512) in attachment 1", [](RenderPassTests& t, RenderPassSetup& setup) {
             // Attachment 0 sets the size the others are compared with, so the message gives
             // 1024x1024 first and blames attachment 1.
             t.surfaces[0].width = t.surfaces[0].height = 1024;
             t.surfaces[1].width = t.surfaces[1].height = 512;
             t.Add(setup, 0, 0, 0);
             t.Add(setup, 1, 0, 0);
             setup.subpasses.push_back(Subpass({0, 1}));
         }},
        {"BeginRenderPass: Attachment AA sample counts must match", [](RenderPassTests& t, RenderPassSetup& setup) {
             t.surfaces[1].samples = 4;
             t.Add(setup, 0, 0, 0);
             t.Add(setup, 1, 0, 0);
             setup.subpasses.push_back(Subpass({0, 1}));
         }},
        {"BeginRenderPass: Cannot use color surface as depth attachment", [](RenderPassTests& t, RenderPassSetup& setup) {
             t.Add(setup, 0, 0, 0);
             // Surface 0 is a colour surface; naming it as depth is the only fault, as the subpass
             // lists no colours.
             setup.depthIndex = 0;
             setup.subpasses.push_back(Subpass({}));
         }},
        {"BeginRenderPass: Cannot use depth surface as color attachment", [](RenderPassTests& t, RenderPassSetup& setup) {
             // Surface 3 is the one whose colorSurface SetUp turns off.
             t.Add(setup, 3, 0, 0);
             setup.subpasses.push_back(Subpass({0}));
         }},
        {"BeginRenderPass: Attachment index 5 is out of range", [](RenderPassTests& t, RenderPassSetup& setup) {
             t.Add(setup, 0, 0, 0);
             // The colour index is valid, so the error must come from the input list: with one
             // attachment, only index 0 exists.
             setup.subpasses.push_back(Subpass({0}, {5}));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Undoes the surface changes of the previous case, which could otherwise raise a different
        // fault first.
        SetUp();
        RenderPassSetup setup;
        c.make(*this, setup);
        TestLogCapture log;
        device.BeginRenderPassChecked(setup);
        // Comparing the whole list also proves that nothing is logged after the first fault.
        EXPECT_EQ(std::vector<std::string>{c.message}, log.Errors());
        EXPECT_EQ(-1, device.GetCurrentSubPass());
    }
    // The device is shared by the whole loop, so this covers every case at once.
    EXPECT_EQ(0u, device.setups.size()) << "no refused pass binds anything";
}

TEST_F(RenderPassTests, TheEndResolvesOnlyAntialiasedSurfacesWithATarget)
{
    RenderPassSetup setup;
    Add(setup, 0, kLoadActionLoad, kStoreActionResolve);
    Add(setup, 1, kLoadActionLoad, kStoreActionStoreAndResolve);
    Add(setup, 2, kLoadActionLoad, kStoreActionResolve);
    // All three surfaces start antialiased, so in the first pass only the missing target of
    // surface 2 can stop a resolve.
    surfaces[0].samples = surfaces[2].samples = 4;
    surfaces[1].samples = 4;
    setup.subpasses.push_back(Subpass({0, 1, 2}));
    RenderSurfaceBase target;
    surfaces[0].resolveSurface = &target;
    surfaces[1].resolveSurface = &target;
    // Attachment 2 has no target; attachment 1 is the only one-sample surface in a second pass.
    {
        TestLogCapture log;
        device.BeginRenderPassChecked(setup);
        device.EndRenderPassChecked();
        EXPECT_EQ(std::vector<std::string>{"Error: Attempting to resolve render surface with no resolve target specified."}, log.Errors());
    }
    // Attachments 0 and 1 were resolved, one by Resolve and one by StoreAndResolve; attachment 2
    // only logged its error.
    EXPECT_EQ(2, device.Count("ResolveColorSurface"));

    // The set-up holds pointers to these surfaces, so the second pass sees the new sample count
    // without being rebuilt.
    for (RenderSurfaceBase& surface : surfaces)
        surface.samples = 1;
    // With a target on all three, the sample count is the only reason left to refuse.
    surfaces[2].resolveSurface = &target;
    TestLogCapture log;
    device.BeginRenderPassChecked(setup);
    device.EndRenderPassChecked();
    // One error for each attachment.
    EXPECT_EQ(3u, log.Errors().size());
    EXPECT_EQ("Error: Attempting to resolve a render surface that isn't antialiased.", log.Errors()[0]);
    // The count runs over both passes: still 2 means that the second resolved nothing.
    EXPECT_EQ(2, device.Count("ResolveColorSurface"));
}
