// The game's tween kit on the scripted frame clock (moves and scales, their start at the
// driver's next update, the default out-quad ease and curves, time scale 0, a destroyed
// target) and the tween path's points.
#include "Scripts/Game/Shell/Tween/Tween.h"

#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Keyframe.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Shell/TweenPath.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TweenTest
{
using namespace GameTest;
using Game::TweenKit;
using Strings = std::vector<std::string>;

using TweenTests = GameFixture;

// Works out the expected position anew from the clock at each frame, so the whole course of the
// move is checked and not just its end.
TEST_F(TweenTests, AMoveStartsAtTheNextUpdateEasesOutAndEndsExactlyAtItsEnd)
{
    TE::Transform* knob = NewObject("Knob")->GetTransform();
    TweenKit::MoveLocalX(knob, 50.0f, 0.2f, false)->OnComplete(Call("done"));
    // Moved before the tween's first update: it starts from there.
    knob->SetLocalPosition(TE::Vector3{10.0f, 3.0f, 0.0f});
    float elapsed = 0.0f;
    bool ended = false;
    // Runs on past the end of the move, to show that the position then holds and the callback does
    // not come again.
    for (int frame = 1; frame <= 12; ++frame)
    {
        Frame();
        elapsed += TE::Time::GetDeltaTime();
        const float p = std::min(1.0f, elapsed / 0.2f);
        // The move covers 40 units, from 10 to 50. At p 0.25 the ease gives 1 - 0.75 * 0.75 =
        // 0.4375, so x is 27.5.
        const float expected = p >= 1.0f ? 50.0f : 10.0f + 40.0f * (1.0f - (1.0f - p) * (1.0f - p));
        EXPECT_NEAR(expected, knob->GetLocalPosition().x, 1e-4f) << frame;
        EXPECT_EQ(3.0f, knob->GetLocalPosition().y) << "only x moves";
        if (p >= 1.0f && !ended)
        {
            ended = true;
            // Compared exactly, since the last step writes the end value itself.
            EXPECT_EQ(50.0f, knob->GetLocalPosition().x);
            EXPECT_EQ(Strings{"done"}, Take()) << "once, at completion";
            EXPECT_NEAR(0.2f, elapsed, 1e-5f);
        }
    }
    EXPECT_TRUE(Take().empty());
    // The ended tween has left the driver's list.
    EXPECT_EQ(0, Game::TweenDriver::GetInstance()->Count());
}

TEST_F(TweenTests, TimeScaleZeroHoldsATween)
{
    TE::Transform* knob = NewObject("Knob")->GetTransform();
    TweenKit::MoveLocalX(knob, -46.0f, 0.2f, false)->OnComplete(Call("done"));
    // One frame starts the tween, so the value held is one from the middle of the move.
    Frame();
    const float held = knob->GetLocalPosition().x;
    TE::Time::SetTimeScale(0.0f);
    // More than the twelve frames that see a whole 0.2 second move through in the first test, so a
    // tween on unscaled time would have ended here.
    Frames(20);
    EXPECT_EQ(held, knob->GetLocalPosition().x);
    EXPECT_TRUE(Take().empty());
    TE::Time::SetTimeScale(1.0f);
    // The time gathered before the pause still counts. Ten frames must cover the rest of the 0.2
    // seconds.
    Frames(10);
    EXPECT_EQ(-46.0f, knob->GetLocalPosition().x);
    EXPECT_EQ(Strings{"done"}, Take());
}

TEST_F(TweenTests, AScaleThroughALinearCurveIsLinear)
{
    TE::Transform* piece = NewObject("Piece")->GetTransform();
    // From 0 to 1 the scale equals the eased progress, so p itself is the expected value below.
    piece->SetLocalScale(TE::Vector3{0.0f, 0.0f, 0.0f});
    // Two keys, (0, 0) and (1, 1), with slopes of 1 make a straight line. At p 0.5 it gives 0.5,
    // where the default ease would give 0.75.
    auto* keys = Tarnix::ArrayOf<TE::Keyframe>::New(2);
    (*keys)[0] = TE::Keyframe::Make(0.0f, 0.0f, 1.0f, 1.0f);
    (*keys)[1] = TE::Keyframe::Make(1.0f, 1.0f, 1.0f, 1.0f);
    TweenKit::Scale(piece, 1.0f, 0.4f)->SetEase(TE::AnimationCurve::New(keys));
    float elapsed = 0.0f;
    for (int frame = 1; frame <= 14; ++frame)
    {
        Frame();
        elapsed += TE::Time::GetDeltaTime();
        const float p = std::min(1.0f, elapsed / 0.4f);
        EXPECT_NEAR(p, piece->GetLocalScale().x, 1e-4f) << frame;
        // Exact, because one value is written to all three axes.
        EXPECT_EQ(piece->GetLocalScale().x, piece->GetLocalScale().z);
    }
    EXPECT_EQ(1.0f, piece->GetLocalScale().y);
}

TEST_F(TweenTests, ATweenWhoseTargetIsDestroyedEndsWithoutItsCallback)
{
    TE::GameObject* knob = NewObject("Knob");
    TweenKit::MoveLocalX(knob->GetTransform(), 50.0f, 0.2f, false)->OnComplete(Call("done"));
    // Two frames start the move but do not finish it, so the target goes while its tween is live.
    Frames(2);
    TE::Object::DestroyImmediate(knob);
    Frames(10);
    EXPECT_TRUE(Take().empty());
    // The step checks the target before it reads or writes it, so the destroyed transform raises
    // no error.
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(0, Game::TweenDriver::GetInstance()->Count());
}

// A duration of 0 completes both tweens in the same update, so the second is still waiting in the
// list when the first one's callback runs.
TEST_F(TweenTests, ACompletionThatDestroysTheDriverEndsItsUpdate)
{
    TE::Transform* first = NewObject("First")->GetTransform();
    TE::Transform* second = NewObject("Second")->GetTransform();
    TweenKit::MoveLocalX(first, 5.0f, 0.0f, false)->OnComplete(Call("first"));
    TweenKit::MoveLocalX(second, 5.0f, 0.0f, false)->OnComplete(Call("second"));
    // Destroys the driver from within the callback, while its loop over the list is still running.
    Recorder::s_Hook = [] { TE::Object::DestroyImmediate(Game::TweenDriver::GetInstance()->GetGameObject()); };
    Frame();
    // Without the driver's check of itself after the callback, the loop would go on and "second"
    // would be recorded too.
    EXPECT_EQ(Strings{"first"}, Take());
    EXPECT_EQ(5.0f, first->GetLocalPosition().x);
    EXPECT_TRUE(Errors().empty());
}

using TweenPathTests = GameFixture;

// A null array gives an empty vector, so it compares as no points.
std::vector<TE::Vector3> PointsOf(Tarnix::ArrayOf<TE::Vector3>* points)
{
    std::vector<TE::Vector3> out;
    for (int32_t i = 0; points != nullptr && i < points->GetLength(); ++i)
        out.push_back((*points)[i]);
    return out;
}

void ExpectPoints(const std::vector<TE::Vector3>& expected, Tarnix::ArrayOf<TE::Vector3>* points)
{
    const std::vector<TE::Vector3> actual = PointsOf(points);
    // A fatal check: it leaves this helper before the loop could index past the shorter list. The
    // calling test itself runs on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(expected[i].x, actual[i].x) << i;
        EXPECT_FLOAT_EQ(expected[i].y, actual[i].y) << i;
        EXPECT_FLOAT_EQ(expected[i].z, actual[i].z) << i;
    }
}

// Copies the listed points into a new array of exactly their number.
Tarnix::ArrayOf<TE::Vector3>* Points(std::initializer_list<TE::Vector3> points)
{
    auto* array = Tarnix::ArrayOf<TE::Vector3>::New(int32_t(points.size()));
    int32_t i = 0;
    for (const TE::Vector3& point : points)
        (*array)[i++] = point;
    return array;
}

TEST_F(TweenPathTests, ANewPathHasTwoZeroPointsOfType1)
{
    auto* path = NewObject("Path")->AddComponent<Game::TweenPath>();
    ExpectPoints({{0, 0, 0}, {0, 0, 0}}, path->GetWaypoints());
    EXPECT_EQ(1, path->GetPathType());
    EXPECT_FALSE(path->GetClosed());
    EXPECT_FALSE(path->GetRelative());
    Game::VectorPathPlugin* plugin = path->MakePlugin();
    // Compares pointers: the plugin shares the path's array.
    EXPECT_EQ(path->waypoints, plugin->points);
    EXPECT_EQ(1, plugin->pathType);
    EXPECT_FALSE(plugin->closed);
    // The flag is read when a plugin is made, so a second one is needed to see it.
    path->SetClosed(true);
    EXPECT_TRUE(path->MakePlugin()->closed);
}

TEST_F(TweenPathTests, InsertedPointsGoBeforeBetweenAndAfter)
{
    for (int index : {0, 1, 2})
    {
        // A new path for each index, since an insertion changes the waypoints.
        auto* path = NewObject("Path")->AddComponent<Game::TweenPath>();
        path->SetWaypoints(Points({{0, 0, 0}, {2, 2, 0}}));
        path->InsertWaypoint(index);
        // One result for each index: (0, 0) less 0.5, the midpoint of (0, 0) and (2, 2), and (2,
        // 2) plus 0.5.
        const TE::Vector3 inserted[] = {{-0.5f, -0.5f, 0}, {1, 1, 0}, {2.5f, 2.5f, 0}};
        std::vector<TE::Vector3> expected = {{0, 0, 0}, {2, 2, 0}};
        expected.insert(expected.begin() + index, inserted[index]);
        ExpectPoints(expected, path->GetWaypoints());
    }
}

TEST_F(TweenPathTests, RemovingLogsOutOfRangeAndTooFewPoints)
{
    auto* path = NewObject("Path")->AddComponent<Game::TweenPath>();
    path->SetWaypoints(Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    path->RemoveWaypoint(5);
    EXPECT_EQ(3, path->GetWaypoints()->GetLength());
    EXPECT_EQ(Strings{GameNames::kTweenPathIndexOutOfRange}, Errors());
    // Three points become two without a message, because the count is tested before the removal.
    path->RemoveWaypoint(0);
    ExpectPoints({{1, 0, 0}, {2, 0, 0}}, path->GetWaypoints());
    // Now the count is 2: the error is logged and the point goes as well.
    path->RemoveWaypoint(0);
    ExpectPoints({{2, 0, 0}}, path->GetWaypoints());
    // The earlier index message is still in the list, so both are expected, in order.
    EXPECT_EQ((Strings{GameNames::kTweenPathIndexOutOfRange, GameNames::kTweenPathTooFewPoints}), Errors());
}

TEST_F(TweenPathTests, DrawPointsStartAtTheObjectWithAControlPointAtEachEnd)
{
    auto* path = NewObject("Path")->AddComponent<Game::TweenPath>();
    path->SetWaypoints(Points({{0, 0, 0}, {1, 0, 0}}));
    // The first waypoint lies at the object, so there are 2 + 2 slots. The end control point
    // repeats the last step: (1, 0, 0) plus (1, 0, 0).
    path->BuildDrawPoints();
    ExpectPoints({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, path->GetDrawPoints());
    EXPECT_FLOAT_EQ(1.0f, path->span.x);

    // Not starting at the object: led from it.
    path->GetTransform()->SetPosition(TE::Vector3{0, 1, 0});
    // The object is now 1 away from the first waypoint, which adds a slot for its position: five
    // points in all.
    path->BuildDrawPoints();
    ExpectPoints({{0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, path->GetDrawPoints());

    // Relative: moved so that it starts at the object.
    path->SetRelative(true);
    // The first waypoint less the object's position, (3, 0, 0) - (0, 1, 0), gives the offset (3,
    // -1, 0).
    path->SetWaypoints(Points({{3, 0, 0}, {4, 1, 0}}));
    path->BuildDrawPoints();
    EXPECT_FLOAT_EQ(3.0f, path->GetOffset().x);
    EXPECT_FLOAT_EQ(-1.0f, path->GetOffset().y);
    ExpectPoints({{0, 1, 0}, {0, 1, 0}, {1, 2, 0}, {2, 3, 0}}, path->GetDrawPoints());

    // Closed: back to the start, the control points from the other end.
    path->SetClosed(true);
    path->SetWaypoints(Points({{3, 0, 0}, {4, 1, 0}, {5, 0, 0}}));
    // Moved by the offset still in force, the points are (0, 1, 0), (1, 2, 0) and (2, 1, 0). The
    // first is repeated to close the path, the third goes in front as a control point and the
    // second at the back: 3 + 1 + 2 slots.
    path->BuildDrawPoints();
    ExpectPoints({{2, 1, 0}, {0, 1, 0}, {1, 2, 0}, {2, 1, 0}, {0, 1, 0}, {1, 2, 0}}, path->GetDrawPoints());
}
} // namespace TweenTest
