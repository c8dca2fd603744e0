/*
 * Drives the depth subsystem through its registered plug-in interface, with a fake provider whose
 * point count, result code and delay each test sets. The fixture's Started creates a subsystem,
 * registers the fake and starts it; RunFrame or single raised hooks then move the schedule and
 * complete steps along. Results are read from the subsystem's arrays, the fake's counters and the
 * recorded script events.
 */
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestScripts.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace
{
    const XRDepthInterface& DepthInterface()
    {
        // Looked up by GUID, as a plug-in does it, so the registration of the table is exercised
        // too.
        return *static_cast<const XRDepthInterface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRDepthInterfaceGUID.high, kXRDepthInterfaceGUID.low));
    }

    struct FakeDepth
    {
        uint32_t count = 0;
        int32_t code = 0;
        double delay = 0;
        // Atomic, like finished, because the job's thread writes it while the test's thread may
        // read it. The plain fields are set only while no job is running.
        std::atomic<int> calls{0};
        std::atomic<bool> finished{false};
    };

    int32_t FakeGetPointCloud(XRSubsystemHandle, void* userData, XRPointCloudAllocator* allocator)
    {
        FakeDepth& depth = *static_cast<FakeDepth*>(userData);
        ++depth.calls;
        depth.finished = false;
        if (depth.delay > 0)
            Thread::Sleep(depth.delay);
        // A refused count ends the query with 1 and leaves finished false.
        if (DepthInterface().SetPointCount(allocator, depth.count) != 0)
            return 1;
        float* positions = DepthInterface().GetPositions(allocator);
        float* confidences = DepthInterface().GetConfidences(allocator);
        for (uint32_t i = 0; i < depth.count; ++i)
        {
            // The middle float of each point is left unwritten, so that a test can see the zero
            // put there by SetPointCount.
            positions[3 * i] = float(i);
            positions[3 * i + 2] = -float(i);
            confidences[i] = 0.5f;
        }
        depth.finished = true;
        // The code is returned after the cloud has been filled, so a failure can be tested with
        // complete data in the allocator.
        return depth.code;
    }

    class XRDepthSubsystemTests : public XRKindTest::KindFixture
    {
    protected:
        XRDepthSubsystem* Started()
        {
            XRDepthSubsystem* depth = Create<XRDepthSubsystem>("depth");
            if (depth == nullptr)
                return nullptr;
            // A local record is enough because the subsystem copies it; m_Depth, which it points
            // to, belongs to the fixture and outlives this call.
            const XRDepthProvider provider = {&m_Depth, &FakeGetPointCloud};
            EXPECT_EQ(0, DepthInterface().RegisterDepthProvider(depth->GetHandle(), &provider));
            EXPECT_EQ(0, depth->Start());
            return depth;
        }

        FakeDepth m_Depth;
    };
}

TEST_F(XRDepthSubsystemTests, ACloudFilledOnAJobIsTakenInTheSameFrame)
{
    XRDepthSubsystem* depth = Started();
    ASSERT_NE(nullptr, depth);
    EXPECT_TRUE(static_cast<const XRDepthSubsystemDescriptor*>(depth->descriptor)->supportsFeaturePoints);
    m_Depth.count = 1000;
    RunFrame();
    EXPECT_FALSE(depth->HasPendingUpdate());
    // 1000 points make 3000 floats. The last point takes floats 2997 to 2999, holding 999, 0 and
    // -999.
    ASSERT_EQ(3000u, depth->GetPositions().size());
    ASSERT_EQ(1000u, depth->GetConfidences().size());
    EXPECT_EQ(999.0f, depth->GetPositions()[3 * 999]);
    EXPECT_EQ(-999.0f, depth->GetPositions()[3 * 999 + 2]);
    EXPECT_EQ(0.0f, depth->GetPositions()[3 * 999 + 1]) << "the allocator zeroes";
    EXPECT_EQ(0.5f, depth->GetConfidences()[999]);
    EXPECT_EQ((std::vector<std::string>{"cloud"}), XRTest::GetRecord().events);

    // A failed query keeps the previous cloud and raises nothing.
    m_Depth.count = 3;
    // The fake still fills three points before it answers 1, so the check shows that a complete
    // cloud is dropped on failure.
    m_Depth.code = 1;
    RunFrame();
    EXPECT_EQ(3000u, depth->GetPositions().size());
    EXPECT_EQ(1u, XRTest::GetRecord().events.size());

    // Zero points: empty arrays, still an update.
    m_Depth.count = 0;
    m_Depth.code = 0;
    RunFrame();
    EXPECT_TRUE(depth->GetPositions().empty());
    EXPECT_TRUE(depth->GetConfidences().empty());
    EXPECT_EQ(2u, XRTest::GetRecord().events.size());

    // More points than a cloud holds: refused before anything is allocated.
    m_Depth.count = XRPointCloudAllocator::kMaxPointCount + 1;
    // SetPointCount refuses, the fake answers 1, and the empty cloud of the frame before stays
    // without a third event.
    RunFrame();
    EXPECT_TRUE(depth->GetPositions().empty());
    EXPECT_EQ(2u, XRTest::GetRecord().events.size());
}

TEST_F(XRDepthSubsystemTests, NullArgumentsAndRegistrationsWithoutTheQueryAreRefused)
{
    XRDepthSubsystem* depth = Started();
    ASSERT_NE(nullptr, depth);
    EXPECT_EQ(2, DepthInterface().SetPointCount(nullptr, 4));
    EXPECT_EQ(nullptr, DepthInterface().GetPositions(nullptr));
    EXPECT_EQ(nullptr, DepthInterface().GetConfidences(nullptr));
    EXPECT_EQ(2, DepthInterface().RegisterDepthProvider(depth->GetHandle(), nullptr));
    EXPECT_EQ(2, DepthInterface().RegisterDepthProvider(nullptr, nullptr));
    // Valid user data without a function: the refusal also replaces the working provider, so the
    // fake is not called in the next frame.
    const XRDepthProvider none = {&m_Depth, nullptr};
    EXPECT_EQ(2, DepthInterface().RegisterDepthProvider(depth->GetHandle(), &none));
    RunFrame();
    EXPECT_EQ(0, m_Depth.calls.load()) << "the default query answers 1";
    EXPECT_TRUE(XRTest::GetRecord().events.empty());
}

TEST_F(XRDepthSubsystemTests, StoppingWithAJobInFlightWaitsForItAndSendsNothing)
{
    XRDepthSubsystem* depth = Started();
    ASSERT_NE(nullptr, depth);
    m_Depth.count = 10;
    m_Depth.delay = 0.05;
    // Only the early phase is raised, which leaves the update pending for Stop to deal with.
    XRFrameHooks::Get().RaiseEarlyUpdate();
    ASSERT_TRUE(depth->HasPendingUpdate());
    depth->Stop();
    EXPECT_TRUE(m_Depth.finished) << "the stop waited for the job";
    EXPECT_FALSE(depth->HasPendingUpdate());
    // Stop has unregistered the hook, so this phase finds nothing to complete.
    XRFrameHooks::Get().RaiseUpdate();
    EXPECT_TRUE(depth->GetPositions().empty());
    EXPECT_TRUE(XRTest::GetRecord().events.empty());

    // Destroyed with a job in flight: the destruction waits too.
    ASSERT_EQ(0, depth->Start());
    // The first job left this true. Without the reset, the last check could pass even if the
    // destruction did not wait.
    m_Depth.finished = false;
    XRFrameHooks::Get().RaiseEarlyUpdate();
    Destroy(depth);
    EXPECT_TRUE(m_Depth.finished);
}

TEST_F(XRDepthSubsystemTests, TheCloudEventMayDestroyTheSubsystem)
{
    XRDepthSubsystem* depth = Started();
    ASSERT_NE(nullptr, depth);
    m_Depth.count = 4;
    // The handler destroys the subsystem while its CompleteUpdate is still on the stack.
    XRTest::GetRecord().action = [this, depth] { Destroy(depth); };
    RunFrame();
    EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
    RunFrame();
    // Two frames but one call: the hooks went away with the subsystem.
    EXPECT_EQ(1, m_Depth.calls.load());
}
