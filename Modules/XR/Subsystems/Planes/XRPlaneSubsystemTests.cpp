/*
 * Drives the plane subsystem through its plug-in interface with a fake provider whose answers each
 * test sets. Started registers the fake and starts the subsystem; a frame then runs the fake's
 * query on a job, and the tests compare the recorded script events and the kept planes with what
 * was reported. The fake's plain fields are read by the job, so tests change them only while no
 * query is in flight. Further tests cover stopping and destroying at awkward moments, the limits
 * on counts, and numbering.
 */
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestScripts.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace
{
    // Fetched from the registry, as a plug-in would, so the registration of the table is exercised
    // too.
    const XRPlaneInterface& PlaneInterface()
    {
        return *static_cast<const XRPlaneInterface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRPlaneInterfaceGUID.high, kXRPlaneInterfaceGUID.low));
    }

    // Sine and cosine of 45 degrees: as x and w of a quaternion they make a quarter turn about the
    // x axis, which stands a flat plane upright.
    constexpr float kHalfRoot2 = 0.70710678f;

    // qx and qw must form a unit quaternion about x: (0, 1) is no rotation. The fields not set
    // here stay zero, subsumed among them.
    XRPlaneRecord MakePlane(uint64_t id, float qx, float qw, bool updated = false)
    {
        XRPlaneRecord record = {};
        record.id = {id, 0};
        record.center[0] = 1;
        record.pose.rotation[0] = qx;
        record.pose.rotation[3] = qw;
        record.size[0] = 2;
        record.size[1] = 4;
        record.updated = updated ? 1 : 0;
        return record;
    }

    struct FakePlanes
    {
        std::vector<XRPlaneRecord> planes;
        std::map<uint64_t, std::vector<float>> boundaries;
        int32_t code = 0;
        double delay = 0;
        // Atomic because the job's thread writes them while the test's thread may read.
        std::atomic<int> calls{0};
        std::atomic<bool> finished{false};
    };

    int32_t FakeGetAllPlanes(XRSubsystemHandle, void* userData, XRPlaneRequest* request)
    {
        FakePlanes& fake = *static_cast<FakePlanes*>(userData);
        ++fake.calls;
        // Holds the job back so that a test can act while the query is still in flight.
        if (fake.delay > 0)
            Thread::Sleep(fake.delay);
        // The copies below do not check for null, so tests using this fake must stay within the
        // request's limits.
        XRPlaneRecord* records = PlaneInterface().AllocatePlanes(request, uint32_t(fake.planes.size()));
        for (size_t i = 0; i < fake.planes.size(); ++i)
            records[i] = fake.planes[i];
        for (const auto& boundary : fake.boundaries)
        {
            const XRTrackableId id = {boundary.first, 0};
            float* points = PlaneInterface().AllocatePlaneBoundary(request, &id, uint32_t(boundary.second.size() / 3));
            std::copy(boundary.second.begin(), boundary.second.end(), points);
        }
        // Set after all the work, so seeing it true shows that the query ran to its end and was
        // not abandoned.
        fake.finished = true;
        return fake.code;
    }

    class XRPlaneSubsystemTests : public XRKindTest::KindFixture
    {
    protected:
        XRPlaneSubsystem* Started()
        {
            XRPlaneSubsystem* planes = Create<XRPlaneSubsystem>("planes");
            if (planes == nullptr)
                return nullptr;
            // The provider record is copied on registration, but its userData still points at
            // m_Fake, which must outlive any query.
            const XRPlaneProvider provider = {&m_Fake, &FakeGetAllPlanes};
            EXPECT_EQ(0, PlaneInterface().RegisterPlaneProvider(planes->GetHandle(), &provider));
            EXPECT_EQ(0, planes->Start());
            return planes;
        }

        static std::vector<float> BoundaryOf(const XRPlaneSubsystem& planes, uint64_t id)
        {
            const auto found = planes.GetBoundaries().find(XRTrackableId{id, 0});
            // A plane without a boundary and an unknown plane both come back as an empty vector.
            return found != planes.GetBoundaries().end() ? std::vector<float>(found->second.begin(), found->second.end()) : std::vector<float>();
        }

        static std::vector<std::string>& Events() { return XRTest::GetRecord().events; }

        FakePlanes m_Fake;
    };
}

TEST_F(XRPlaneSubsystemTests, NewPlanesGetTheirAlignmentAndCornersUnlessTheyReportThreePoints)
{
    XRPlaneSubsystem* planes = Started();
    ASSERT_NE(nullptr, planes);
    // No turn, a quarter turn and a 45-degree turn about x. The up axis ends with a y of 1, 0 and
    // about 0.707, hence alignments 1, 2 and 4.
    m_Fake.planes = {MakePlane(1, 0, 1), MakePlane(2, kHalfRoot2, kHalfRoot2), MakePlane(3, 0.38268343f, 0.92387953f)};
    m_Fake.boundaries[1] = {9, 9, 9, 8, 8, 8};                 // two points: the corners instead
    m_Fake.boundaries[2] = {1, 2, 3, 4, 5, 6, 7, 8, 9};       // three points: kept
    RunFrame();
    const std::string number = std::to_string(planes->GetSubsystemNumber());
    EXPECT_EQ((std::vector<std::string>{"added 1 in " + number + " alignment 1", "added 2 in " + number + " alignment 2",
                                        "added 3 in " + number + " alignment 4"}),
              Events());
    // Centre (1, 0, 0), width 2 along x, height 4 along z.
    EXPECT_EQ((std::vector<float>{0, 0, -2, 0, 0, 2, 2, 0, 2, 2, 0, -2}), BoundaryOf(*planes, 1));
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}), BoundaryOf(*planes, 2));
    // No boundary was reported for plane 3, so it has four corners of three floats.
    EXPECT_EQ(12u, BoundaryOf(*planes, 3).size());
    EXPECT_FALSE(planes->HasPendingQuery());
}

TEST_F(XRPlaneSubsystemTests, KnownPlanesAreUpdatedOnlyWhenFlaggedAndRemovedWhenNoLongerReported)
{
    XRPlaneSubsystem* planes = Started();
    ASSERT_NE(nullptr, planes);
    m_Fake.planes = {MakePlane(1, 0, 1), MakePlane(2, 0, 1)};
    RunFrame();
    // The second frame reports the same planes unflagged, which must raise nothing.
    RunFrame();
    EXPECT_EQ(2u, Events().size()) << "reported twice with the updated flag clear: the added events only";

    Events().clear();
    // Listed in the opposite order to show that updated events follow the report. Index 1 below is
    // therefore the plane with id 1.
    m_Fake.planes = {MakePlane(2, 0, 1, true), MakePlane(1, kHalfRoot2, kHalfRoot2, true)};
    m_Fake.planes[1].subsumed = 1;
    m_Fake.planes[1].subsumedBy = {2, 0};
    RunFrame();
    const std::string number = std::to_string(planes->GetSubsystemNumber());
    EXPECT_EQ((std::vector<std::string>{"updated 2 in " + number + " alignment 1", "updated 1 in " + number + " alignment 2"}), Events());
    EXPECT_EQ(2, planes->GetPlanes().at(XRTrackableId{1, 0}).alignment);
    EXPECT_EQ(2u, planes->GetPlanes().at(XRTrackableId{1, 0}).subsumedBy.subId1);

    // A failed query changes nothing and sends nothing.
    Events().clear();
    m_Fake.code = 1;
    // An empty list under a success code would remove both planes; the failure code must prevent
    // that.
    m_Fake.planes = {};
    RunFrame();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(2u, planes->GetPlanes().size());

    m_Fake.code = 0;
    // Plane 2 is known and unflagged, so the removal of plane 1 is the only event.
    m_Fake.planes = {MakePlane(2, 0, 1)};
    RunFrame();
    EXPECT_EQ(1u, Events().size());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(0u, Events()[0].rfind("removed 1 ", 0));
    EXPECT_EQ(1u, planes->GetPlanes().size());
    EXPECT_TRUE(BoundaryOf(*planes, 1).empty()) << "its boundary goes with it";
}

TEST_F(XRPlaneSubsystemTests, StoppingWithAQueryInFlightWaitsForItAndSendsNothing)
{
    XRPlaneSubsystem* planes = Started();
    ASSERT_NE(nullptr, planes);
    m_Fake.planes = {MakePlane(1, 0, 1)};
    m_Fake.delay = 0.05;
    // Raises only the first half of a frame: the query is scheduled but not yet taken.
    XRFrameHooks::Get().RaiseEarlyUpdate();
    ASSERT_TRUE(planes->HasPendingQuery());
    planes->Stop();
    EXPECT_TRUE(m_Fake.finished);
    EXPECT_FALSE(planes->HasPendingQuery());
    // Stopping has unregistered the hook, so this must not bring the dropped query back.
    XRFrameHooks::Get().RaiseUpdate();
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(planes->GetPlanes().empty());
}

TEST_F(XRPlaneSubsystemTests, AnEventMayDestroyTheSubsystemAndTheRestOfTheFrameIsDropped)
{
    XRPlaneSubsystem* planes = Started();
    ASSERT_NE(nullptr, planes);
    m_Fake.planes = {MakePlane(1, 0, 1), MakePlane(2, 0, 1)};
    // Runs inside the first added event, while CompleteQuery is still looping over the two new
    // planes.
    XRTest::GetRecord().action = [this, planes] { Destroy(planes); };
    RunFrame();
    EXPECT_EQ(1u, Events().size());
    EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
    RunFrame();
    // The second frame does not reach the fake, since the destroyed subsystem's hooks are gone.
    EXPECT_EQ(1, m_Fake.calls.load());
}

TEST_F(XRPlaneSubsystemTests, RegistrationsAndCountsAreChecked)
{
    XRPlaneSubsystem* planes = Started();
    ASSERT_NE(nullptr, planes);
    const XRPlaneProvider none = {&m_Fake, nullptr};
    // The answer is an error, yet the fake is replaced by the default; the frame run below proves
    // it by leaving the call count at 0.
    EXPECT_EQ(2, PlaneInterface().RegisterPlaneProvider(planes->GetHandle(), &none));
    EXPECT_EQ(2, PlaneInterface().RegisterPlaneProvider(planes->GetHandle(), nullptr));
    EXPECT_EQ(2, PlaneInterface().RegisterPlaneProvider(nullptr, &none));
    RunFrame();
    EXPECT_EQ(0, m_Fake.calls.load()) << "the default query answers 1";

    // The allocation entries need only a request, so one without a subsystem or job will do.
    XRPlaneRequest request;
    const XRTrackableId id = {1, 0};
    EXPECT_EQ(nullptr, PlaneInterface().AllocatePlanes(nullptr, 1));
    EXPECT_EQ(nullptr, PlaneInterface().AllocatePlanes(&request, XRPlaneRequest::kMaxPlanes + 1));
    EXPECT_EQ(nullptr, PlaneInterface().AllocatePlaneBoundary(&request, nullptr, 1));
    EXPECT_EQ(nullptr, PlaneInterface().AllocatePlaneBoundary(nullptr, &id, 1));
    // Half is 2,097,152 points. Plane 1 takes it, so plane 2 cannot have half + 1. Plane 1 then
    // grows to half + 1, which leaves half - 1, and plane 2's request for half fails as well.
    const uint32_t half = uint32_t(XRPlaneRequest::kMaxBoundaryPoints / 2);
    EXPECT_NE(nullptr, PlaneInterface().AllocatePlaneBoundary(&request, &id, half));
    const XRTrackableId other = {2, 0};
    EXPECT_EQ(nullptr, PlaneInterface().AllocatePlaneBoundary(&request, &other, half + 1)) << "the points of every plane count together";
    EXPECT_NE(nullptr, PlaneInterface().AllocatePlaneBoundary(&request, &id, half + 1)) << "a plane's own points are replaced";
    EXPECT_EQ(nullptr, PlaneInterface().AllocatePlaneBoundary(&request, &other, half));
}

TEST_F(XRPlaneSubsystemTests, EachSubsystemHasANumberOfItsOwn)
{
    XRPlaneSubsystem* planes = Create<XRPlaneSubsystem>("planes");
    ASSERT_NE(nullptr, planes);
    // Kept in a local because the subsystem is destroyed before the number is compared.
    const int32_t number = planes->GetSubsystemNumber();
    EXPECT_EQ(planes, XRPlaneSubsystem::FromNumber(number));
    Destroy(planes);
    EXPECT_EQ(nullptr, XRPlaneSubsystem::FromNumber(number));
    planes = Create<XRPlaneSubsystem>("planes");
    ASSERT_NE(nullptr, planes);
    EXPECT_GT(planes->GetSubsystemNumber(), number) << "numbers are never reused";
}
