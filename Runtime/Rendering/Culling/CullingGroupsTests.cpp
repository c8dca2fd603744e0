// The culling pass of culling groups: visibility for the groups that target the camera, distance
// bands for groups with thresholds, the cut beyond the last band, the events that follow, the
// slices and ranges of the jobs, and groups finalised on another thread.
#include "Runtime/Rendering/Culling/CullingGroups.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CullingGroupManager.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <vector>

namespace CullingGroupsTestsDetail
{
    struct Call
    {
        CullingGroup* group;
        std::vector<CullingGroupEvent> events;
    };
    std::vector<Call> s_Calls;

    void RecordCall(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
    {
        s_Calls.push_back(Call{ &group, std::vector<CullingGroupEvent>(events, events + count) });
    }

    // The box -10 <= x <= 10 (two planes facing inwards); y and z are open.
    SceneCullingParameters SlabFrustum()
    {
        SceneCullingParameters parameters;
        parameters.cullingPlanes[0] = Plane(Vector3f(1.0f, 0.0f, 0.0f), 10.0f);
        parameters.cullingPlanes[1] = Plane(Vector3f(-1.0f, 0.0f, 0.0f), 10.0f);
        parameters.cullingPlaneCount = 2;
        return parameters;
    }

    class CullingGroupsTests : public CameraTestFixture
    {
    protected:
        static constexpr int32_t kCamera = 42;

        CullingGroupsTests()
        {
            m_Manager.SetEventSink(&RecordCall);
            s_Calls.clear();
        }

        CullingGroup& Add(int32_t camera, std::vector<Sphere> spheres, std::vector<float> distances = {}, bool beyondLastBandVisible = true)
        {
            CullingGroup& group = m_Groups.emplace_back();
            std::vector<Sphere>& owned = m_Spheres.emplace_back(std::move(spheres));
            group.cameraInstanceID = camera;
            SetCullingGroupSpheres(group, owned.data(), int32_t(owned.size()));
            SetCullingGroupDistances(group, distances.data(), int32_t(distances.size()));
            group.beyondLastBandVisible = beyondLastBandVisible;
            m_Manager.AddCullingGroup(group);
            return group;
        }

        void Cull() { m_Manager.CullAndSendEvents(SlabFrustum(), kCamera, JobFence()); }

        CullingTestJobQueue m_Jobs { 4 };
        CullingGroupManager m_Manager;
        std::deque<CullingGroup> m_Groups;
        std::deque<std::vector<Sphere>> m_Spheres;
    };
}

using namespace CullingGroupsTestsDetail;

TEST_F(CullingGroupsTests, StatesByModeBandAndCut)
{
    // Thresholds are squared distances: v = |c - p|^2 - r^2 against 25 and 100.
    const std::vector<float> bands = { 25.0f, 100.0f };
    const Sphere inside(Vector3f(3.0f, 0.0f, 0.0f), 0.0f);
    const Sphere onThreshold(Vector3f(0.0f, 0.0f, 5.0f), 0.0f);
    const Sphere farInside(Vector3f(0.0f, 20.0f, 0.0f), 1.0f);
    const Sphere outside(Vector3f(12.0f, 0.0f, 0.0f), 1.0f);
    const Sphere touching(Vector3f(11.0f, 0.0f, 0.0f), 1.0f);

    CullingGroup& visibilityOnly = Add(kCamera, { inside, farInside, outside, touching });
    CullingGroup& otherCamera = Add(kCamera + 1, { inside, onThreshold, farInside }, bands);
    CullingGroup& cut = Add(kCamera, { inside, onThreshold, farInside, outside }, bands, false);
    CullingGroup& kept = Add(kCamera, { farInside }, bands, true);
    // An earlier pass left the other camera's group visible.
    otherCamera.currentStates[0] = 0x80;
    Cull();

    // No thresholds: the visible bit alone, band 0 (a touching sphere is visible).
    EXPECT_EQ((std::vector<uint8_t>{ 0x80, 0x80, 0x00, 0x80 }), std::vector<uint8_t>(visibilityOnly.currentStates.begin(), visibilityOnly.currentStates.end()));
    // Another camera's group: bands written, the visible bit cleared, v = 25 stays in band 0.
    EXPECT_EQ((std::vector<uint8_t>{ 0x00, 0x00, 0x02 }), std::vector<uint8_t>(otherCamera.currentStates.begin(), otherCamera.currentStates.end()));
    // Beyond the last band with the cut: band 2 and invisible inside the frustum.
    EXPECT_EQ((std::vector<uint8_t>{ 0x80, 0x80, 0x02, 0x02 }), std::vector<uint8_t>(cut.currentStates.begin(), cut.currentStates.end()));
    EXPECT_EQ(0x82, kept.currentStates[0]);
    // Events only for the groups this camera targets.
    for (const Call& call : s_Calls)
        EXPECT_NE(&otherCamera, call.group);
}

TEST_F(CullingGroupsTests, ChangesArriveVisibleFirstThenTheRest)
{
    std::vector<Sphere>* spheres = nullptr;
    CullingGroup& group = Add(kCamera, { Sphere(Vector3f(0.0f, 0.0f, 1.0f), 0.0f), Sphere(Vector3f(1.0f, 0.0f, 0.0f), 0.0f) }, { 4.0f });
    spheres = &m_Spheres.back();
    Cull();
    s_Calls.clear();

    // Sphere 0 stays visible and crosses into band 1; sphere 1 leaves the frustum.
    (*spheres)[0].center = Vector3f(0.0f, 0.0f, 3.0f);
    (*spheres)[1].center = Vector3f(30.0f, 0.0f, 0.0f);
    Cull();
    ASSERT_EQ(2u, s_Calls.size());
    ASSERT_EQ(1u, s_Calls[0].events.size());
    EXPECT_EQ(0, s_Calls[0].events[0].index);
    EXPECT_EQ(0x80, s_Calls[0].events[0].previousState);
    EXPECT_EQ(0x81, s_Calls[0].events[0].currentState);
    ASSERT_EQ(1u, s_Calls[1].events.size());
    EXPECT_EQ(1, s_Calls[1].events[0].index);
    EXPECT_EQ(0x80, s_Calls[1].events[0].previousState);
    EXPECT_EQ(0x01, s_Calls[1].events[0].currentState);
    EXPECT_EQ(&group, s_Calls[1].group);
}

TEST_F(CullingGroupsTests, JobsTakeSlicesAcrossGroupsInOrder)
{
    struct Case
    {
        std::vector<int> sphereCounts;
        int workers;
        int expectedJobs;
        int expectedSlice;
        // Per job: (group, first, count) of each range.
        std::vector<std::vector<std::array<int, 3>>> expectedRanges;
    };
    const Case cases[] = {
        { { 600 }, 4, 3, 200, { { { 0, 0, 200 } }, { { 0, 200, 200 } }, { { 0, 400, 200 } } } },
        { { 100, 300, 200 }, 4, 3, 200, { { { 0, 0, 100 }, { 1, 0, 100 } }, { { 1, 100, 200 } }, { { 2, 0, 200 } } } },
        // No workers count as one: at most four jobs.
        { { 5000 }, 0, 4, 1250, { { { 0, 0, 1250 } }, { { 0, 1250, 1250 } }, { { 0, 2500, 1250 } }, { { 0, 3750, 1250 } } } },
        // Under one minimum batch: one job; empty groups take no range.
        { { 0, 10, 0 }, 4, 1, 10, { { { 1, 0, 10 } } } },
    };
    for (const Case& c : cases)
    {
        std::vector<CullingGroup*> groups;
        for (int count : c.sphereCounts)
            groups.push_back(&Add(kCamera, std::vector<Sphere>(size_t(count), Sphere(Vector3f::zero, 1.0f))));
        CullingGroupJobData* data = BuildCullingGroupJobData(groups.data(), groups.size(), SlabFrustum(), kCamera, c.workers);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(c.expectedSlice, data->sliceSize);
        ASSERT_EQ(size_t(c.expectedJobs), data->jobs.size());
        for (size_t j = 0; j < data->jobs.size(); ++j)
        {
            std::vector<std::array<int, 3>> ranges;
            for (int32_t r = data->jobs[j].firstRange; r < data->jobs[j].firstRange + data->jobs[j].rangeCount; ++r)
                ranges.push_back({ data->rangeGroups[size_t(r)], data->ranges[size_t(r)].first, data->ranges[size_t(r)].count });
            EXPECT_EQ(c.expectedRanges[j], ranges) << "job " << j;
        }
        CullingGroupCullJobCleanup(data);
        for (CullingGroup* group : groups)
            m_Manager.DestroyCullingGroup(*group);
    }
    // Nothing to cull: no job data at all.
    CullingGroup& empty = Add(kCamera, {});
    CullingGroup* only[] = { &empty };
    EXPECT_EQ(nullptr, BuildCullingGroupJobData(only, 1, SlabFrustum(), kCamera, 4));
}

TEST_F(CullingGroupsTests, DistanceBandsMatchTheOneByOneCountForEveryRemainder)
{
    // Spheres on a spiral against three thresholds; counts 0..9 cover every remainder of four.
    const CullingGroupThreshold thresholds[] = { { { 2.0f, 2.0f, 2.0f, 2.0f } }, { { 9.0f, 9.0f, 9.0f, 9.0f } }, { { 30.0f, 30.0f, 30.0f, 30.0f } } };
    const Vector3f p(1.0f, 0.0f, 0.0f);
    for (int count = 0; count < 10; ++count)
    {
        std::vector<Sphere> spheres;
        for (int i = 0; i < count; ++i)
            spheres.emplace_back(Vector3f(float(i) * std::cos(float(i)), float(i) * 0.5f, float(i) * std::sin(float(i))), 0.25f * float(i % 3));
        std::vector<uint8_t> states(size_t(count), 0x80);
        CullingGroupDistanceBands(spheres.data(), states.data(), count, p, thresholds, 3);
        for (int i = 0; i < count; ++i)
        {
            const float v = SqrMagnitude(spheres[size_t(i)].center - p) - spheres[size_t(i)].radius * spheres[size_t(i)].radius;
            const int band = (v > 2.0f) + (v > 9.0f) + (v > 30.0f);
            EXPECT_EQ(band, states[size_t(i)]) << count << "/" << i;
        }
    }
}

TEST_F(CullingGroupsTests, AFinalisedGroupIsDestroyedOnTheMainThreadAtTheNextFrame)
{
    CullingGroupManager* manager = GetCullingGroupManagerPtr();
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(nullptr, GetBackgroundJobQueue());
    CreateBackgroundJobQueue();
    const size_t before = manager->GetGroups().size();
    std::vector<CullingGroup*> groups;
    for (int i = 0; i < 3; ++i)
    {
        CullingGroup* group = TRELM_NEW(CullingGroup, kMemCulling)();
        group->cameraInstanceID = kCamera;
        std::vector<Sphere>& spheres = m_Spheres.emplace_back(std::vector<Sphere>(300, Sphere(Vector3f::zero, 1.0f)));
        SetCullingGroupSpheres(*group, spheres.data(), int32_t(spheres.size()));
        manager->AddCullingGroup(*group);
        groups.push_back(group);
    }
    TestLogCapture log;
    // The finaliser thread hands the groups over while the main thread keeps culling.
    std::thread finaliser([&] {
        for (CullingGroup* group : { groups[0], groups[2] })
            FinalizeCullingGroup(*group);
    });
    for (int i = 0; i < 20; ++i)
        manager->CullAndSendEvents(SlabFrustum(), kCamera, JobFence());
    finaliser.join();
    ASSERT_EQ(2u, log.Errors().size());
    EXPECT_EQ("Culling group was not disposed. You have to call Dispose explicitly from the main thread.", log.Errors()[0]);
    // Still listed until the main thread's next frame, whose main-thread jobs empty the queue.
    EXPECT_EQ(before + 3, manager->GetGroups().size());
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    DestroyBackgroundJobQueue();
    ASSERT_EQ(before + 1, manager->GetGroups().size());
    EXPECT_EQ(groups[1], manager->GetGroups()[before]);
    manager->DestroyCullingGroup(*groups[1]);
    TRELM_DELETE(groups[1], kMemCulling);
}
