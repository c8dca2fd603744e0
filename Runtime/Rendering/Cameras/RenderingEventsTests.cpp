// Rendering events: attachment with pass masks, the masks the shadow passes fire with, the
// profile event around an event's buffers, copies holding clones, and buffers detached while
// their event runs.

#include "Runtime/Rendering/Cameras/RenderingEvents.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowMapRendering.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <string>
#include <vector>

namespace
{
    // Markers in the order the plugin events ran. It sits at namespace scope because the callbacks
    // are plain functions that get an event number and a data pointer, with no fixture to write
    // to.
    std::vector<uint32_t> s_Ran;
    // What DetachAll empties. A test points it at its own RenderingEvents before firing and sets
    // it back to null afterwards, since that object ends with the test.
    RenderingEvents* s_DetachFrom = nullptr;

    // The number given to IssuePluginEvent comes back as the first argument, so it serves as the
    // marker that tells one buffer's run from another's.
    void NoteRun(int event, void*)
    {
        s_Ran.push_back(uint32_t(event));
    }

    // Notes its marker, then drops every reference the events hold, including the one to the
    // buffer whose command is running at that moment.
    void DetachAll(int event, void*)
    {
        s_Ran.push_back(uint32_t(event));
        s_DetachFrom->RemoveAllCommandBuffers();
    }

    // Fires events straight through ExecuteCommandBuffers, without rendering a camera or a light,
    // and reads the outcome from s_Ran and the recorded device calls.
    class RenderingEventsTests : public RenderTestFixture
    {
    protected:
        // GoogleTest builds a new fixture for each test, so markers left by an earlier test are
        // dropped here.
        RenderingEventsTests() { s_Ran.clear(); }

        // A buffer whose run notes marker.
        RenderingCommandBuffer* Noting(uint32_t marker, const char* name = "Noting")
        {
            // The reference from Create passes to the caller, who must call Release; attaching the
            // buffer takes a further one.
            RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, name);
            buffer->IssuePluginEvent(NoteRun, marker);
            return buffer;
        }
        // Compares the whole recorded text, so a profile event with another name does not count.
        int Calls(const std::string& call) const
        {
            int count = 0;
            for (const std::string& made : m_Device.Calls())
                count += made == call ? 1 : 0;
            return count;
        }
        // With a null queue the firing makes its own render nodes, so a test has none to prepare.
        void Fire(RenderingEvents& events, int event, uint32_t mask)
        {
            events.ExecuteCommandBuffers(event, mask, GetDefaultPassContext(), nullptr);
        }
    };

    // One buffer is attached at two events, the second time with mask 0, to show that attachments
    // are counted, run and released one by one.
    TEST_F(RenderingEventsTests, BuffersRunInAttachOrderInsideTheEventsProfileEvent)
    {
        RenderingEvents events(kCameraEventCount);
        m_Device.ClearCalls();
        Fire(events, kCameraEventAfterForwardOpaque, ~0u);
        EXPECT_EQ(0, Calls("BeginProfileEvent CommandBuffer.AfterForwardOpaque"));

        RenderingCommandBuffer* first = Noting(1);
        RenderingCommandBuffer* second = Noting(2);
        events.AddCommandBuffer(kCameraEventAfterForwardOpaque, first);
        events.AddCommandBuffer(kCameraEventAfterForwardOpaque, second);
        // Mask 0 shares no bit with any firing, not even ~0u, so this attachment never runs; it
        // still takes a reference and counts as a buffer.
        events.AddCommandBuffer(kCameraEventAfterEverything, first, 0);
        // One reference from Create and one for each of the two attachments: 1 + 2 = 3.
        EXPECT_EQ(3, first->GetRefCount());
        EXPECT_EQ(3, events.GetCommandBufferCount());
        Fire(events, kCameraEventAfterForwardOpaque, ~0u);
        Fire(events, kCameraEventAfterEverything, ~0u);
        // Marker 1 appears once, from AfterForwardOpaque; firing AfterEverything adds no marker.
        EXPECT_EQ((std::vector<uint32_t>{ 1, 2 }), s_Ran);
        EXPECT_EQ(1, Calls("BeginProfileEvent CommandBuffer.AfterForwardOpaque"));
        // The profile event depends on the event having a buffer, not on a mask match, so a firing
        // that runs nothing is still bracketed.
        EXPECT_EQ(1, Calls("BeginProfileEvent CommandBuffer.AfterEverything"));
        EXPECT_EQ(2, m_Device.Count("EndProfileEvent"));

        events.RemoveCommandBuffer(kCameraEventAfterForwardOpaque, first);
        // Detaching first leaves second and its mask. The two arrays are parallel, so they must
        // shrink together or later masks would apply to the wrong buffers.
        EXPECT_EQ(1, events.GetCommandBuffers(kCameraEventAfterForwardOpaque).size());
        EXPECT_EQ(1u, events.GetPassMasks(kCameraEventAfterForwardOpaque).size());
        events.RemoveAllCommandBuffers();
        EXPECT_EQ(0, events.GetCommandBufferCount());
        EXPECT_EQ(1, first->GetRefCount());
        EXPECT_EQ(1, second->GetRefCount());
        first->Release();
        second->Release();
    }

    // A buffer attached with mask 0x40 (cascade 0) at each light event, fired as the shadow
    // renderer fires them for each light type.
    TEST_F(RenderingEventsTests, ALightBuffersMaskSelectsTheShadowPassesItRunsFor)
    {
        // One firing, and whether a buffer attached with 0x40 must run in it.
        struct Case
        {
            const char* what;
            int event;
            uint32_t firingMask;
            bool runs;
        };
        // 0x40 is 1u << 6: the cascade 0 pass matches, while cascade 1 (0x80) and point face 0
        // (0x01) give 0 when combined with it. The directional map's mask contains the bit; those
        // of the point and spot maps do not.
        const Case cases[] = {
            { "cascade 0 pass", kLightEventBeforeShadowMapPass, 1u << 6, true },
            { "cascade 1 pass", kLightEventAfterShadowMapPass, 1u << 7, false },
            { "directional map", kLightEventBeforeShadowMap, kShadowPassAllCascades, true },
            { "point map", kLightEventAfterShadowMap, kShadowPassAllFaces, false },
            { "point face 0", kLightEventBeforeShadowMapPass, 1u, false },
            { "spot map", kLightEventBeforeShadowMap, kShadowPassSpot, false },
            { "screen-space mask", kLightEventBeforeScreenspaceMask, ~0u, true },
        };
        RenderingEvents events(kLightEventCount);
        RenderingCommandBuffer* buffer = Noting(7);
        // Attaching the one buffer at all six events lets a case pick its event freely, so the
        // masks alone decide the outcome.
        for (int event = 0; event < kLightEventCount; ++event)
            events.AddCommandBuffer(event, buffer, 0x40);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Markers pile up across firings; without this a case would count the runs of the
            // cases before it.
            s_Ran.clear();
            Fire(events, c.event, c.firingMask);
            EXPECT_EQ(c.runs ? 1u : 0u, s_Ran.size());
        }
        buffer->Release();
    }

    TEST_F(RenderingEventsTests, ACopyHoldsClonesTheSourcesClearDoesNotReach)
    {
        RenderingEvents source(kLightEventCount);
        RenderingCommandBuffer* buffer = Noting(3, "Shadows");
        source.AddCommandBuffer(kLightEventAfterShadowMap, buffer, 0x3F);
        RenderingEvents copy(source);
        ASSERT_EQ(1u, copy.GetCommandBuffers(kLightEventAfterShadowMap).size());
        // Borrowed from the copy, which owns the clone's reference, so the test does not release
        // it.
        RenderingCommandBuffer* clone = copy.GetCommandBuffers(kLightEventAfterShadowMap)[0];
        EXPECT_NE(buffer, clone);
        EXPECT_EQ("Shadows", clone->GetName());
        EXPECT_EQ(0x3Fu, copy.GetPassMasks(kLightEventAfterShadowMap)[0]);
        buffer->Clear();
        EXPECT_TRUE(buffer->GetStream().empty());
        EXPECT_FALSE(clone->GetStream().empty());
        // Running the copy after the source buffer was cleared shows that the clone has its own
        // command stream.
        Fire(copy, kLightEventAfterShadowMap, 0x3F);
        EXPECT_EQ((std::vector<uint32_t>{ 3 }), s_Ran);
        buffer->Release();
    }

    TEST_F(RenderingEventsTests, ALightsRecordCopiedForWritingClonesItsBuffers)
    {
        GameObject& object = GameObjectUtility::CreateGameObject("Light", true, "Transform", "Light", nullptr);
        m_MadeIDs.push_back(object.GetInstanceID());
        Light& light = *static_cast<Light*>(object.FindComponentByExactType(Light::GetTypeStatic()));
        RenderingCommandBuffer* buffer = Noting(4);
        light.AddCommandBuffer(kLightEventBeforeShadowMap, buffer, 0x400);
        const SharedLightData& held = light.GetLightData();
        // The extra reference makes the record shared, which forces UnshareLightData to copy it.
        // It also keeps held valid once the light has moved to its copy.
        held.AddRef();
        light.UnshareLightData();
        ASSERT_NE(&held, &light.GetLightData());
        const RenderingCommandBuffer* mine = light.GetLightData().m_CommandBuffers.GetCommandBuffers(kLightEventBeforeShadowMap)[0];
        EXPECT_NE(buffer, mine);
        buffer->Clear();
        EXPECT_FALSE(mine->GetStream().empty());
        // Ends the old record and the reference it had to buffer. The light's record holds a
        // clone, so only the reference from Create is left for the count of 1 below.
        held.Release();
        light.RemoveAllCommandBuffers();
        EXPECT_EQ(0, light.GetLightData().m_CommandBuffers.GetCommandBufferCount());
        EXPECT_EQ(1, buffer->GetRefCount());
        buffer->Release();
    }

    TEST_F(RenderingEventsTests, ABufferThatDetachesItsEventsBuffersWhileRunningFinishesTheEvent)
    {
        RenderingEvents events(kCameraEventCount);
        s_DetachFrom = &events;
        RenderingCommandBuffer* detaching = RenderingCommandBuffer::Create(kMemRenderer, "Detaching");
        detaching->IssuePluginEvent(DetachAll, 1);
        detaching->IssuePluginEvent(NoteRun, 2);
        RenderingCommandBuffer* next = Noting(3);
        events.AddCommandBuffer(kCameraEventBeforeSkybox, detaching);
        events.AddCommandBuffer(kCameraEventBeforeSkybox, next);
        // From here the events hold the sole references, so DetachAll would destroy the buffer in
        // mid-run if the firing took none of its own.
        detaching->Release();
        next->Release();
        Fire(events, kCameraEventBeforeSkybox, ~0u);
        // Both ran to their end on the references the firing held; then both were destroyed.
        EXPECT_EQ((std::vector<uint32_t>{ 1, 2, 3 }), s_Ran);
        EXPECT_EQ(0, events.GetCommandBufferCount());
        s_DetachFrom = nullptr;
    }

    TEST_F(RenderingEventsTests, ACameraResetDetachesItsBuffers)
    {
        Camera& camera = MakeCamera("Events");
        RenderingCommandBuffer* buffer = Noting(1);
        camera.AddCommandBuffer(kCameraEventAfterEverything, buffer);
        {
            // The capture lives in its own scope, so it covers just the two refused calls.
            TestLogCapture log;
            camera.AddCommandBuffer(kCameraEventAfterEverything, nullptr);
            // kCameraEventCount is 25, one past the last index 24, so this is the first index that
            // must be refused.
            camera.AddCommandBuffer(kCameraEventCount, buffer);
            EXPECT_EQ(2u, log.Errors().size());
        }
        EXPECT_EQ(1, camera.GetRenderingEvents().GetCommandBufferCount());
        camera.Reset();
        EXPECT_EQ(0, camera.GetRenderingEvents().GetCommandBufferCount());
        // Reset released the attachment's reference, and the refused calls took none, which leaves
        // the one from Create.
        EXPECT_EQ(1, buffer->GetRefCount());
        buffer->Release();
    }
}
