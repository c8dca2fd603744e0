// The fake plug-in's kinds whose queries run on jobs (depth on the job queue, planes and reference
// points on the background queue), many frames in a row and stopped with a query in flight, in the
// program without the script runtime so that they also run under ThreadSanitizer.
#include "Modules/XR/XRFakePluginTestSupport.h"
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
    // Built on FileSystemTest rather than the kinds' shared fixture, because that one binds a
    // managed object to each subsystem it can, which needs the script runtime.
    class XRFakeKindsThreadTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            XRTest::MakeFakePluginBundle(m_Scratch,
                R"({"name": "FakeXR", "version": "1.0", "libraryName": "FakeXR", "depths": [{"id": "FakeDepth"}],
                                "planes": [{"id": "FakePlanes"}], "referencePoints": [{"id": "FakeReferencePoints"}]})");
            // The trace interface and the three kinds are registered before the reload at the end,
            // so that they are in place when the manifest is read and the plug-in loaded.
            XRTrace::RegisterInterface();
            RegisterXRDepthKind();
            RegisterXRPlaneKind();
            RegisterXRReferencePointKind();
            XRSubsystemManager::Get().PublishInterfacesAndReload();
        }

        void TearDown() override
        {
            // The manager goes first, because subsystems that are still running have to leave the
            // hooks while those exist.
            XRSubsystemManager::Destroy();
            XRFrameHooks::Destroy();
            // The environment variable and the path override are process-wide and would otherwise
            // leak into the next test.
            unsetenv("TRELM_BUNDLE_PATH");
            FoundationPathsOverride::Reset();
            FileSystemTest::TearDown();
        }

        // Null covers an unknown id, a failed creation, another type and a failed start alike. A
        // subsystem that was created but did not start stays with the manager until TearDown.
        template<class Subsystem>
        Subsystem* Started(const char* id)
        {
            XRSubsystemManager& manager = XRSubsystemManager::Get();
            for (XRSubsystemDescriptor* descriptor : manager.GetDescriptors())
                if (descriptor->id == id)
                {
                    Subsystem* subsystem = dynamic_cast<Subsystem*>(manager.CreateSubsystem(descriptor));
                    if (subsystem != nullptr && subsystem->Start() == 0)
                        return subsystem;
                }
            return nullptr;
        }
    };
}

TEST_F(XRFakeKindsThreadTests, QueriesOnJobsAreTakenEveryFrameAndStopsWaitForThem)
{
    ConsoleCapture quiet;
    XRDepthSubsystem* depth = Started<XRDepthSubsystem>("FakeDepth");
    XRPlaneSubsystem* planes = Started<XRPlaneSubsystem>("FakePlanes");
    XRReferencePointSubsystem* points = Started<XRReferencePointSubsystem>("FakeReferencePoints");
    ASSERT_NE(nullptr, depth);
    ASSERT_NE(nullptr, planes);
    ASSERT_NE(nullptr, points);
    XRFrameHooks& hooks = XRFrameHooks::Get();
    // The same three subsystems are stopped and restarted 20 times, so the counts checked in later
    // rounds also show that a restart delivers again.
    for (int round = 0; round < 20; ++round)
    {
        for (int frame = 0; frame < 10; ++frame)
        {
            // The early update puts the queries in flight and the update takes their results, so
            // after each pair the tables are current.
            hooks.RaiseEarlyUpdate();
            hooks.RaiseUpdate();
        }
        EXPECT_EQ(3000u, depth->GetPositions().size());
        // Ten frames a round are well past the three queries that this result needs.
        EXPECT_EQ(1u, planes->GetPlanes().size()) << "plane 2 alone from the third query";
        EXPECT_EQ(2u, points->GetReferencePoints().size());
        // Stopped with every query in flight: each stop waits for its job.
        hooks.RaiseEarlyUpdate();
        depth->Stop();
        planes->Stop();
        points->Stop();
        // After Stop nothing may be pending: a job still running could write into results that the
        // next Start uses.
        EXPECT_FALSE(depth->HasPendingUpdate() || planes->HasPendingQuery() || points->HasPendingQuery());
        // An update while stopped must find nothing to take from the queries just cut off.
        hooks.RaiseUpdate();
        ASSERT_EQ(0, depth->Start());
        ASSERT_EQ(0, planes->Start());
        ASSERT_EQ(0, points->Start());
    }
    // Destroyed with the queries in flight.
    hooks.RaiseEarlyUpdate();
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    // Destroying must wait for the job as Stop does, or the job would write into freed memory. The
    // three pointers are dead from here on.
    manager.DestroySubsystem(depth);
    manager.DestroySubsystem(planes);
    manager.DestroySubsystem(points);
    EXPECT_TRUE(manager.GetSubsystems().empty());
    // Raised with no subsystem left: a hook that outlived its owner would be called here.
    hooks.RaiseUpdate();
}
