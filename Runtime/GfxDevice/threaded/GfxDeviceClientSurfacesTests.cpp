/*
 * Runs surface and render-target calls through a GfxDeviceClient and checks what its caller sees
 * at once against what the real device receives later through the command stream. One script is
 * run on a device of each threading mode, and the recorded calls and answers are compared. Further
 * tests look at the moments between writing a command and running it, using a client whose worker
 * is held back. A client record and its real record are separate objects, so the tests take thread
 * ownership or fetch the synced calls before they read the real side of a threaded device.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPassSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // What the script read back from the device. Each default differs from the value the
    // comparison test expects, so an answer that is never filled in fails there instead of passing
    // by luck.
    struct TargetAnswers
    {
        int count = -1;
        int width = -1;
        int height = -1;
        bool backBuffer = true;
        int passCount = -1;
        bool passBindsCopy = false;
        // Fields are compared by hand: one added to the struct but not here could differ between
        // modes without failing the test.
        bool operator==(const TargetAnswers& other) const
        {
            return count == other.count && width == other.width && height == other.height && backBuffer == other.backBuffer &&
                passCount == other.passCount && passBindsCopy == other.passBindsCopy;
        }
    };

    // A frame's surface work: two render-texture surfaces bound and cleared, their settings, a
    // copy made from one and resolved into, a two-subpass render pass reading the first's result,
    // then the back buffer bound again and all released.
    TargetAnswers RunSurfaceScript(GfxDevice& device)
    {
        TargetAnswers answers;
        RenderSurfaceBase* color = device.CreateRenderSurfaceColor(TextureID(51), 64, 32, 1, 1, 2, kFormatRGBA8_UNorm, 0);
        RenderSurfaceBase* depth = device.CreateRenderSurfaceDepth(TextureID(52), 64, 32, 1, 1, 2, 2, 0);
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        device.SetRenderTargets(setup);
        // These getters are called with no sync after the bind, so a client has to answer for a
        // set-up its worker may not have reached yet.
        answers.count = device.GetActiveRenderTargetCount();
        answers.width = device.GetActiveRenderTargetWidth();
        answers.height = device.GetActiveRenderTargetHeight();
        answers.backBuffer = device.IsActiveRenderTargetBackBuffer();
        device.Clear(7, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
        device.ConfigureColorSurface(color, true);
        device.ApplyColorSurfaceTextureSettings(color, 1, 2, true, 0.5f);
        device.ApplyDepthSurfaceTextureSettings(depth, true, 3, 4, false, 0.25f);
        device.SetSurfaceScale(color, 0.5f, 0.5f);
        device.DiscardContents(depth, 2);
        RenderSurfaceBase* copy = device.CreateRenderSurfaceFromTemplate(TextureID(53), *color);
        RenderPassSetup pass;
        // The order of this list fixes the indices used below: color is attachment 0, copy is 1
        // and depth is 2.
        for (RenderSurfaceBase* surface : {color, copy, depth})
        {
            RenderPassAttachment attachment;
            attachment.surface = surface;
            // Yields clear and store for color, load and store for copy, clear and don't care for
            // depth, so each attachment carries a different pair of actions.
            attachment.loadAction = surface == copy ? kLoadActionLoad : kLoadActionClear;
            attachment.storeAction = surface == depth ? kStoreActionDontCare : kStoreActionStore;
            pass.attachments.push_back(attachment);
        }
        pass.depthIndex = 2;
        pass.subpasses.resize_initialized(2);
        pass.subpasses[0].colors.push_back(0);
        pass.subpasses[1].colors.push_back(1);
        // Subpass 1 draws into copy (1) while reading color (0), which subpass 0 wrote.
        pass.subpasses[1].inputs.push_back(0);
        device.BeginRenderPassChecked(pass);
        // The pass has three attachments, but subpass 0 names a single colour, so the expected
        // count is 1.
        answers.passCount = device.GetActiveRenderTargetCount();
        device.NextSubPassChecked();
        // Colour slots are numbered per subpass: slot 0 held color in the first one and holds
        // attachment 1, the copy, after the step.
        answers.passBindsCopy = device.GetActiveRenderColorSurface(0) == copy;
        device.EndRenderPassChecked();
        device.ResolveColorSurface(color, copy);
        device.ResolveDepthIntoTexture(depth, copy);
        device.GenerateMips(copy);
        RenderTargetSetup back;
        back.color[0] = device.GetBackBufferColorSurface();
        back.colorCount = 1;
        back.depth = device.GetBackBufferDepthSurface();
        // The back buffer is bound before the releases so that no surface is released while it is
        // still a bound target.
        device.SetRenderTargets(back);
        device.ReleaseRenderSurfaceData(&copy);
        device.ReleaseRenderSurfaceData(&color);
        device.ReleaseRenderSurfaceData(&depth);
        return answers;
    }

    // The recording device, failing the colour creations asked to and noting the width each
    // creation saw.
    class SurfaceDevice : public RecordingGfxDevice
    {
    public:
        bool failCreation = false;
        std::vector<int> createdWidths;
        bool CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t flags) override
        {
            // The width is noted when the call reaches this device, so it shows the description
            // the worker passed, not what the client's record says by then.
            createdWidths.push_back(surface->width);
            // The base class does its work even when a failure is asked for; failCreation changes
            // the answer alone.
            RecordingGfxDevice::CreateColorSurface(surface, format, flags);
            return !failCreation;
        }
    };

    // A render-thread client whose worker has not started: commands wait in the ring until Run.
    // The worker owns the real device and destroys it with the client.
    struct HeldClient
    {
        SurfaceDevice& real = *TRELM_NEW(SurfaceDevice, kMemGfxDevice)();
        GfxDeviceClient* client = nullptr;

        HeldClient()
        {
            // The mode is global state, set before the client is built and put back to direct by
            // the destructor.
            SetGfxThreadingMode(kGfxThreadingModeThreaded);
            client = TRELM_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, 0, 1u << 20);
            client->AdoptRealDevice(&real);
        }
        // Starts the worker on the first call, then takes ownership and gives it back, which waits
        // until the commands written so far have run. The worker stays started afterwards, so the
        // state before execution can be observed reliably only ahead of the first Run.
        void Run()
        {
            if (!client->GetWorker()->HasThread())
                client->StartGfxDeviceWorkerThread();
            client->AcquireThreadOwnership();
            client->ReleaseThreadOwnership();
        }
        ~HeldClient()
        {
            // Runs what is still queued, such as the deallocation a test ends with, and makes sure
            // there is a thread to stop even if the test never called Run. The client is deleted
            // after its worker has stopped, since the worker uses it until then.
            Run();
            client->StopGfxDeviceWorkerThread();
            TRELM_DELETE(client, kMemGfxDevice);
            SetRealGfxDevice(nullptr);
            SetGfxThreadingMode(kGfxThreadingModeDirect);
        }
    };

    // Valid for client records only, because the cast is unchecked. The worker fills in
    // realSurface, so the result is null until it has run the allocation; sync first when a real
    // record is expected.
    RenderSurfaceBase* RealOf(RenderSurfaceBase* surface)
    {
        return static_cast<GfxClientRenderSurface*>(surface)->realSurface.load();
    }
}

struct ClientSurfaceTests : ThreadedDeviceFixture
{
    // Comparing two offsets shows whether a call wrote a command. It reads the fixture's client,
    // so MakeDevice must have made one; tests built on HeldClient ask their own client instead.
    uint32_t WriteOffset() { return Client()->GetCurrentStream()->GetWriteOffset(); }
};

// Render passes run as the emulation on the client, or (with native passes) travel whole to
// the worker, whose device emulates them: the device sees the same calls either way.
TEST_F(ClientSurfaceTests, DirectClientAndRenderThreadGiveTheSameDeviceCallsAndAnswers)
{
    TestWatchdog watchdog("ClientSurfaceTests: the worker never answered");
    for (bool nativePasses : {false, true})
    {
        SCOPED_TRACE(nativePasses ? "native passes" : "emulated passes");
        // Set before MakeDevice so that each device lives wholly under one setting. The
        // capabilities are global, hence the reset at the end of the test.
        GetGraphicsCaps().hasNativeRenderPass = nativePasses;
        std::vector<std::string> logs[3];
        TargetAnswers answers[3];
        // The mode doubles as the index into logs and answers, so the three enum values have to be
        // 0, 1 and 2.
        for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
        {
            SCOPED_TRACE(mode);
            MakeDevice(mode);
            TestLogCapture log;
            answers[mode] = RunSurfaceScript(*device);
            logs[mode] = SyncedCalls();
            EXPECT_TRUE(log.Records().empty());
            // Called by hand to drop this mode's device before the next is made. The test
            // framework calls it once more after the body, so TearDown has to bear being called
            // again.
            TearDown();
        }
        // Two empty logs would compare equal, so the first must hold something for the comparisons
        // below to mean anything.
        ASSERT_FALSE(logs[0].empty());
        EXPECT_EQ(logs[0], logs[1]);
        EXPECT_EQ(logs[0], logs[2]);
        // The literal values are checked for index 0; equality with the other two then carries
        // them over to every mode.
        EXPECT_EQ(1, answers[0].count);
        EXPECT_EQ(64, answers[0].width);
        EXPECT_EQ(32, answers[0].height);
        EXPECT_FALSE(answers[0].backBuffer);
        EXPECT_EQ(1, answers[0].passCount);
        EXPECT_TRUE(answers[0].passBindsCopy);
        EXPECT_TRUE(answers[0] == answers[1]);
        EXPECT_TRUE(answers[0] == answers[2]);
    }
    GetGraphicsCaps().hasNativeRenderPass = false;
}

// With native passes the worker validates the pass it rebuilt: an attachment whose real surface
// is gone is reported there.
TEST_F(ClientSurfaceTests, ANativePassReachesTheWorkersValidation)
{
    TestWatchdog watchdog("ClientSurfaceTests: the worker never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    GetGraphicsCaps().hasNativeRenderPass = true;
    RenderSurfaceBase* color = device->CreateRenderSurfaceColor(TextureID(0), 16, 16, 1, 1, 2, kFormatRGBA8_UNorm, 0);
    // DestroyRenderSurface takes the pointer's address and may change it, so a second pointer is
    // passed and color stays usable for the pass and for the final deallocation.
    RenderSurfaceBase* destroyed = color;
    device->DestroyRenderSurface(&destroyed);
    ASSERT_EQ(color, destroyed) << "a client record stays until its deallocation";
    RenderPassSetup pass;
    pass.attachments.resize_initialized(1);
    pass.attachments[0].surface = color;
    pass.subpasses.resize_initialized(1);
    pass.subpasses[0].colors.push_back(0);
    TestLogCapture log;
    // The worker refuses to begin the pass because the attachment's real surface is null. No pass
    // is then open, so ending it gives the second message.
    device->BeginRenderPassChecked(pass);
    device->EndRenderPassChecked();
    // The messages come from the worker, so the log is complete only after this sync; the
    // capability is also left alone until the worker is done with the pass.
    SyncedCalls();
    GetGraphicsCaps().hasNativeRenderPass = false;
    std::vector<std::string> errors;
    for (const TestLogCapture::Record& record : log.Records())
        errors.push_back(record.message);
    const std::vector<std::string> expected = {"BeginRenderPass: Attachment surface == NULL", "EndRenderPass: Not inside a renderpass"};
    EXPECT_EQ(expected, errors);
    EXPECT_EQ(nullptr, RealOf(color));
    // Destroying the surface left the client record in place, so it is freed separately here.
    device->DeallocRenderSurface(color);
    SyncedCalls();
}

// Everything checked before Run is the client's work alone, as no worker exists yet: the record is
// usable, has its defaults and is aligned to 16 bytes, while its link to a real record is still
// null.
TEST_F(ClientSurfaceTests, ARecordExistsAtOnceAndItsRealRecordOnceTheWorkerRan)
{
    HeldClient held;
    GfxDeviceClient& client = *held.client;
    EXPECT_EQ(int(sizeof(GfxClientRenderSurface)), client.GetRenderSurfaceRecordSize(true));
    RenderSurfaceBase* surface = client.AllocRenderSurface(true);
    ASSERT_NE(nullptr, surface);
    EXPECT_TRUE(surface->clientRecord);
    EXPECT_TRUE(surface->colorSurface);
    EXPECT_EQ(1, surface->samples);
    EXPECT_EQ(2, surface->dimension);
    EXPECT_EQ(0, reinterpret_cast<uintptr_t>(surface) % 16);
    EXPECT_EQ(nullptr, RealOf(surface));
    held.Run();
    RenderSurfaceBase* real = RealOf(surface);
    ASSERT_NE(nullptr, real);
    EXPECT_FALSE(real->clientRecord);
    client.DeallocRenderSurface(surface);
}

// The client cannot know the outcome when it answers, so it returns true and the failure arrives
// later as kSurfaceNoNativeStorage on both records. A caller that needs to know must sync before
// testing the flag.
TEST_F(ClientSurfaceTests, AFailedCreationAnswersTrueAndMarksBothRecords)
{
    HeldClient held;
    GfxDeviceClient& client = *held.client;
    held.real.failCreation = true;
    RenderSurfaceBase* surface = client.AllocRenderSurface(true);
    surface->width = surface->height = 8;
    EXPECT_TRUE(client.CreateColorSurface(surface, kFormatRGBA8_UNorm, 0));
    EXPECT_EQ(0u, surface->flags & kSurfaceNoNativeStorage);
    held.Run();
    EXPECT_NE(0u, surface->flags & kSurfaceNoNativeStorage);
    EXPECT_NE(0u, RealOf(surface)->flags & kSurfaceNoNativeStorage);
    client.DeallocRenderSurface(surface);
}

// The main thread rewrites a record's description before the worker made its surface: the
// surface is made from the description its own command carried.
TEST_F(ClientSurfaceTests, ACreationUsesItsCommandsDescriptionNotALaterOne)
{
    HeldClient held;
    GfxDeviceClient& client = *held.client;
    RenderSurfaceBase* surface = client.AllocRenderSurface(true);
    RenderSurfaceBase* other = client.AllocRenderSurface(true);
    surface->width = surface->height = 64;
    other->width = other->height = 16;
    // The size depends on where the command starts. From offset 8 the id ends at 12, padding leads
    // to 16 and the block ends at 88, so 80 bytes are written; from offset 12 the id ends at 16,
    // no padding is needed and the count is 76.
    const uint32_t start = held.client->GetCurrentStream()->GetWriteOffset();
    client.CreateColorSurface(surface, kFormatRGBA8_UNorm, 0);
    const uint32_t written = held.client->GetCurrentStream()->GetWriteOffset() - start;
    EXPECT_TRUE(written == 4 + 72 || written == 4 + 4 + 72) << "id, padding to 8, the 72-byte block";
    // Changes the width from 64 to 16 while the creation is still waiting in the ring; the device
    // must nevertheless see 64.
    client.CopyRenderSurfaceDesc(surface, other);
    EXPECT_EQ(16, surface->width);
    EXPECT_TRUE(surface->clientRecord);
    held.Run();
    ASSERT_EQ(1u, held.real.createdWidths.size());
    EXPECT_EQ(64, held.real.createdWidths[0]);
    client.DeallocRenderSurface(surface);
    client.DeallocRenderSurface(other);
}

TEST_F(ClientSurfaceTests, RenderTargetSetUps)
{
    TestWatchdog watchdog("ClientSurfaceTests: the worker never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    RenderSurfaceBase* colors[8];
    for (RenderSurfaceBase*& color : colors)
        color = device->CreateRenderSurfaceColor(TextureID(0), 16, 16, 1, 1, 2, kFormatRGBA8_UNorm, 0);
    RenderTargetSetup setup;
    for (int i = 0; i < 8; ++i)
        setup.color[i] = colors[i];
    setup.colorCount = 8;
    // Filling all eight slots first gives the two-colour set-up below stale entries to clear.
    device->SetRenderTargets(setup);
    EXPECT_EQ(8, device->GetActiveRenderTargetCount());

    // Count 2 clears the slots from 2; a null depth entry binds the real back buffer's depth; a
    // record's resolve record becomes its real surface's, as it was when the set-up was made.
    colors[0]->resolveSurface = colors[7];
    RenderTargetSetup two;
    two.color[0] = colors[0];
    two.color[1] = colors[1];
    two.colorCount = 2;
    device->SetRenderTargets(two);
    EXPECT_EQ(2, device->GetActiveRenderTargetCount());
    EXPECT_EQ(colors[1], device->GetActiveRenderColorSurface(1));
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(nullptr, device->GetActiveRenderColorSurface(i)) << i;
    // The two sides differ on purpose: the client reports the null depth it was given, while the
    // real device has its back buffer's depth bound.
    EXPECT_EQ(nullptr, device->GetActiveRenderDepthSurface());
    // Ownership makes the worker finish the set-up and keeps it off the real device while the test
    // reads recording directly.
    device->AcquireThreadOwnership();
    EXPECT_EQ(RealOf(colors[1]), recording->GetActiveRenderColorSurface(1));
    EXPECT_EQ(recording->GetBackBufferDepthSurface(), recording->GetActiveRenderDepthSurface());
    EXPECT_EQ(RealOf(colors[7]), RealOf(colors[0])->resolveSurface);
    device->ReleaseThreadOwnership();
    // The next set-up binds colors[0] again, so the link is removed to keep it from carrying the
    // resolve record along.
    colors[0]->resolveSurface = nullptr;

    // Colour and depth of different sizes are logged and bound all the same.
    RenderSurfaceBase* depth = device->CreateRenderSurfaceDepth(TextureID(0), 8, 8, 1, 1, 2, 2, 0);
    // Copies the two 16x16 colours and adds an 8x8 depth, so the sizes are the one thing wrong
    // with it.
    RenderTargetSetup mismatched = two;
    mismatched.depth = depth;
    {
        TestLogCapture log;
        device->SetRenderTargets(mismatched);
        // The log is read with no sync, so the message has to come from the calling thread and not
        // from the worker.
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_EQ("Dimensions of color surface does not match dimensions of depth surface", log.Errors()[0]);
    }
    EXPECT_EQ(depth, device->GetActiveRenderDepthSurface());

    RenderSurfaceBase* nothing = nullptr;
    const uint32_t before = WriteOffset();
    device->DestroyRenderSurface(&nothing);
    EXPECT_EQ(before, WriteOffset()) << "a null record writes nothing";

    // An empty set-up unbinds the surfaces before they are released.
    device->SetRenderTargets(RenderTargetSetup());
    for (RenderSurfaceBase*& color : colors)
        device->ReleaseRenderSurfaceData(&color);
    device->ReleaseRenderSurfaceData(&depth);
    SyncedCalls();
}

// Uses the non-threaded mode, so usage marks can be read straight after each call with no sync.
// The steps build on each other: marks stay on a record until ClearSurfaceUsage or a later event
// changes them.
TEST_F(ClientSurfaceTests, StatisticsUsageMarks)
{
    MakeDevice(kGfxThreadingModeNonThreaded);
    auto usage = [](RenderSurfaceBase* surface) { return static_cast<GfxClientRenderSurface*>(surface)->statsUsage; };
    RenderSurfaceBase* a = device->CreateRenderSurfaceColor(TextureID(0), 16, 16, 1, 1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* b = device->CreateRenderSurfaceColor(TextureID(0), 16, 16, 1, 1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* depth = device->CreateRenderSurfaceDepth(TextureID(0), 16, 16, 1, 1, 2, 2, 0);
    RenderTargetSetup both;
    both.color[0] = a;
    both.color[1] = b;
    both.colorCount = 2;
    both.depth = depth;
    device->SetRenderTargets(both);

    device->Clear(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    EXPECT_EQ(0u, usage(a)) << "no marks while statistics are not timed";
    device->BeginFrameStats();
    device->Clear(0, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    EXPECT_EQ(0u, usage(a) + usage(b) + usage(depth)) << "flags 0 mark nothing";
    // Flag 4 is stencil, so both colours must stay unmarked even though they are bound.
    device->Clear(4, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    EXPECT_EQ(0u, usage(a) + usage(b));
    EXPECT_EQ(kSurfaceUsageCleared, usage(depth)) << "stencil marks only the depth surface";
    device->ClearSurfaceUsage(depth);
    EXPECT_EQ(0u, usage(depth));

    // Switching away: a cleared surface is marked, an unmarked one stays 0.
    device->Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    // Flag 1 has just marked both colours as cleared. Wiping b's mark leaves one marked and one
    // unmarked colour, so the switch below tests both cases at once.
    device->ClearSurfaceUsage(b);
    RenderTargetSetup onlyDepth;
    onlyDepth.depth = depth;
    device->SetRenderTargets(onlyDepth);
    EXPECT_EQ(kSurfaceUsageSwitchedAway, usage(a));
    EXPECT_EQ(0u, usage(b));
    device->EndFrameStats();

    device->SetRenderTargets(RenderTargetSetup());
    device->ReleaseRenderSurfaceData(&a);
    device->ReleaseRenderSurfaceData(&b);
    device->ReleaseRenderSurfaceData(&depth);
}

// The display layer's own records reach the real device unchanged, and the client's back-buffer
// records then describe them and stand for what the real device made its back buffer (the
// records themselves on the OpenGL ES device, its own records with their descriptions here).
TEST_F(ClientSurfaceTests, DisplayRecordsBecomeTheBackBufferTheProxiesStandFor)
{
    TestWatchdog watchdog("ClientSurfaceTests: the worker never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    // Fetched once and kept: SetBackBufferSurfaces rewrites the record behind this pointer, which
    // is why its width reads 40 afterwards.
    RenderSurfaceBase* proxyColor = device->GetBackBufferColorSurface();
    ASSERT_NE(nullptr, proxyColor);
    EXPECT_TRUE(proxyColor->clientRecord);
    EXPECT_TRUE(proxyColor->backBuffer);
    // These are locals whose addresses go to the worker, so the command using them has to run
    // before the test returns; taking ownership below ensures that.
    RenderSurfaceBase display[2];
    display[0].width = display[1].width = 40;
    display[0].height = display[1].height = 30;
    display[1].colorSurface = false;
    device->SetBackBufferSurfaces(&display[0], &display[1]);
    EXPECT_EQ(40, proxyColor->width);
    EXPECT_TRUE(proxyColor->clientRecord);
    RenderTargetSetup back;
    back.color[0] = proxyColor;
    back.colorCount = 1;
    back.depth = device->GetBackBufferDepthSurface();
    device->SetRenderTargets(back);
    // Answered from the proxy's updated description, before any sync with the worker.
    EXPECT_EQ(40, device->GetActiveRenderTargetWidth());
    EXPECT_TRUE(device->IsActiveRenderTargetBackBuffer());
    device->AcquireThreadOwnership();
    RenderSurfaceBase* realColor = recording->GetBackBufferColorSurface();
    EXPECT_EQ(realColor, RealOf(proxyColor));
    EXPECT_EQ(realColor, recording->GetActiveRenderColorSurface(0));
    EXPECT_EQ(recording->GetBackBufferDepthSurface(), recording->GetActiveRenderDepthSurface());
    EXPECT_EQ(40, realColor->width);
    EXPECT_FALSE(realColor->clientRecord);
    device->ReleaseThreadOwnership();
    device->SetRenderTargets(RenderTargetSetup());
    SyncedCalls();
}

// A display record (the real device's own, not a client record) destroyed through the stream is
// gone once the real device returns: the worker reads nothing of it afterwards.
TEST_F(ClientSurfaceTests, ADisplayRecordDestroyedThroughTheStreamIsNotReadAfterwards)
{
    TestWatchdog watchdog("ClientSurfaceTests: the worker never finished");
    MakeDevice(kGfxThreadingModeThreaded);
    device->AcquireThreadOwnership();
    // Allocated on the real device itself, under ownership, so the record is not a
    // GfxClientRenderSurface and RealOf must not be used on it.
    RenderSurfaceBase* display = recording->AllocRenderSurface(true);
    device->ReleaseThreadOwnership();
    ASSERT_NE(nullptr, display);
    // The caller's pointer becomes null at once, unlike with a client record, which stays until it
    // is deallocated.
    device->DestroyRenderSurface(&display);
    EXPECT_EQ(nullptr, display);
    SyncedCalls();
    // The sync has let the worker finish the command; exactly one call shows that the destruction
    // was passed on and not repeated.
    EXPECT_EQ(1, recording->Count("DestroyRenderSurface"));
}
