/*
 * Checks the path from a plug-in's query to the script events. A fake provider copies a list set
 * by the test into the request, the fixture runs a frame, and the recorded events are compared as
 * text. The provider holds a pointer to the fixture's fake, so a test changes the list or the
 * answer between frames without registering again. Besides the change rules, the tests cover
 * refused registrations and events that stop or destroy the subsystem under way.
 */
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestScripts.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    const XRReferencePointInterface& PointInterface()
    {
        return *static_cast<const XRReferencePointInterface*>(
            GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRReferencePointInterfaceGUID.high, kXRReferencePointInterfaceGUID.low));
    }

    XRReferencePointRecord Point(uint64_t id, float x, int32_t state = 1)
    {
        // The tests mostly vary id, x and state; the rotation is the identity. In the record the
        // state follows the pose, unlike in the stored point.
        return XRReferencePointRecord{{id, 0}, {{x, 0, 0}, {0, 0, 0, 1}}, state};
    }

    struct FakePoints
    {
        std::vector<XRReferencePointRecord> points;
        // Returned as the query's result: 0 lets the records count, 1 makes the frame a failed
        // one.
        int32_t code = 0;
        // Tells a query that never reached the fake from one that reported nothing.
        int calls = 0;
    };

    int32_t FakeGetAll(XRSubsystemHandle, void* userData, XRReferencePointRequest* request)
    {
        FakePoints& fake = *static_cast<FakePoints*>(userData);
        ++fake.calls;
        // An empty list asks for 0 records, and the loop then leaves the pointer alone.
        XRReferencePointRecord* records = PointInterface().AllocateReferencePoints(request, uint32_t(fake.points.size()));
        for (size_t i = 0; i < fake.points.size(); ++i)
            records[i] = fake.points[i];
        return fake.code;
    }
    int32_t AnswerZero(XRSubsystemHandle, void*, void*) { return 0; }

    class XRReferencePointSubsystemTests : public XRKindTest::KindFixture
    {
    protected:
        XRReferencePointSubsystem* Started()
        {
            XRReferencePointSubsystem* points = Create<XRReferencePointSubsystem>("points");
            // Null goes back to the test, which asserts on it: a fatal gtest assertion cannot be
            // used in a function that returns a value.
            if (points == nullptr)
                return nullptr;
            // A local is enough because registration copies the record; m_Fake is kept by address
            // and so must outlive the subsystem's queries.
            const XRReferencePointProvider provider = {&m_Fake, &AnswerZero, &AnswerZero, &FakeGetAll};
            EXPECT_EQ(0, PointInterface().RegisterReferencePointProvider(points->GetHandle(), &provider));
            EXPECT_EQ(0, points->Start());
            return points;
        }

        // The events of one frame reporting these points.
        std::vector<std::string> Frame(std::vector<XRReferencePointRecord> points)
        {
            m_Fake.points = std::move(points);
            // Cleared before the frame, so the result holds the events of this frame alone.
            XRTest::GetRecord().events.clear();
            RunFrame();
            return XRTest::GetRecord().events;
        }

        FakePoints m_Fake;
    };
}

TEST_F(XRReferencePointSubsystemTests, NewChangedAndMovedPointsRaiseAnUpdateWithTheirPreviousState)
{
    XRReferencePointSubsystem* points = Started();
    ASSERT_NE(nullptr, points);
    EXPECT_EQ((std::vector<std::string>{"point 7 state 1 x 0.5 from 0 x 0 w 1"}), Frame({Point(7, 0.5f)}))
        << "a new point: from state 0 at the origin, identity rotation";
    // An ignored move is not stored either, so the next comparison is still made against the pose
    // last reported.
    EXPECT_TRUE(Frame({Point(7, 0.5f + 1e-7f)}).empty()) << "a squared move of 1e-14 is no change";
    // A move of 1e-5 squares to 1e-10, above the threshold.
    EXPECT_EQ((std::vector<std::string>{"point 7 state 1 x 0.50001 from 1 x 0.5 w 1"}), Frame({Point(7, 0.50001f)}));
    EXPECT_EQ((std::vector<std::string>{"point 7 state 2 x 0.50001 from 1 x 0.50001 w 1"}), Frame({Point(7, 0.50001f, 2)}));
    XRReferencePointRecord turned = Point(7, 0.50001f, 2);
    // From 1 to 0.99 the squared difference is about 1e-4, while state and position stay the same.
    turned.pose.rotation[3] = 0.99f;
    EXPECT_EQ(1u, Frame({turned}).size()) << "a turn counts too";

    // A failed query changes nothing.
    m_Fake.code = 1;
    // The same empty list with a successful answer would remove point 7.
    EXPECT_TRUE(Frame({}).empty());
    EXPECT_EQ(1u, points->GetReferencePoints().size());
    m_Fake.code = 0;
    // Points no longer reported go without an event.
    EXPECT_EQ((std::vector<std::string>{"point 8 state 1 x 3 from 0 x 0 w 1"}), Frame({Point(8, 3)}));
    // Point 8 came in and point 7 went in the same frame, so the count stays at 1.
    EXPECT_EQ(1u, points->GetReferencePoints().size());
    EXPECT_EQ(1u, points->GetReferencePoints().count(XRTrackableId{8, 0}));
    const XRReferencePoint& stored = points->GetReferencePoints().at(XRTrackableId{8, 0});
    EXPECT_EQ(1, stored.trackingState);
    EXPECT_EQ(3.0f, stored.pose.position[0]);
}

TEST_F(XRReferencePointSubsystemTests, ARegistrationMissingAnOperationKeepsTheDefaults)
{
    XRReferencePointSubsystem* points = Started();
    ASSERT_NE(nullptr, points);
    // One missing operation is enough to have the whole record refused.
    const XRReferencePointProvider noB = {&m_Fake, &AnswerZero, nullptr, &FakeGetAll};
    EXPECT_EQ(2, PointInterface().RegisterReferencePointProvider(points->GetHandle(), &noB));
    EXPECT_EQ(nullptr, points->GetProvider().userData);
    EXPECT_EQ(1, points->GetProvider().opA(points->GetHandle(), nullptr, nullptr)) << "every operation back to its default";
    EXPECT_EQ(1, points->GetProvider().opB(points->GetHandle(), nullptr, nullptr));
    EXPECT_EQ(2, PointInterface().RegisterReferencePointProvider(nullptr, &noB));
    EXPECT_EQ(2, PointInterface().RegisterReferencePointProvider(points->GetHandle(), nullptr));
    // The registration above took the fake out, so its list is never asked for.
    EXPECT_TRUE(Frame({Point(1, 0)}).empty());
    EXPECT_EQ(0, m_Fake.calls) << "the default query answers 1";
    EXPECT_EQ(nullptr, PointInterface().AllocateReferencePoints(nullptr, 1));
    // A request works without a subsystem or a job, which lets the limit be tested directly.
    XRReferencePointRequest request;
    EXPECT_EQ(nullptr, PointInterface().AllocateReferencePoints(&request, XRReferencePointRequest::kMaxPoints + 1));
}

TEST_F(XRReferencePointSubsystemTests, AnEventMayStopOrDestroyTheSubsystem)
{
    XRReferencePointSubsystem* points = Started();
    ASSERT_NE(nullptr, points);
    // Runs inside the event of point 1, while CompleteQuery is still going through the records;
    // point 2 is therefore never compared.
    XRTest::GetRecord().action = [points] { points->Stop(); };
    EXPECT_EQ(1u, Frame({Point(1, 0), Point(2, 0)}).size()) << "stopped: the rest of the frame is dropped";
    // Stopping removed the frame hooks, so no query is made.
    EXPECT_TRUE(Frame({Point(1, 0), Point(2, 0)}).empty());
    // Events need a running subsystem, so it is started again before the second action.
    ASSERT_EQ(0, points->Start());
    XRTest::GetRecord().action = [this, points] { Destroy(points); };
    // New ids are used because point 1 is still stored from before the stop and would raise
    // nothing.
    EXPECT_EQ(1u, Frame({Point(3, 0), Point(4, 0)}).size());
    // The pointer is dangling by now, so the manager's list is checked instead.
    EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
}
