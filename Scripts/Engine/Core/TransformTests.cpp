// TrelmEngine.Transform and RectTransform as a game script uses them, over the engine's
// transforms: the members computed on the script side (rotations, re-parenting, the child walk,
// offsets, corners and sizes) and the handler the engine calls by name.
#include "Scripts/Engine/Core/Transform.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EngineObjectsTest;
namespace TE = TrelmEngine;

namespace
{
void ExpectNear(TE::Vector3 expected, TE::Vector3 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

void ExpectNear(TE::Vector2 expected, TE::Vector2 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
}

struct TransformTests : Fixture
{
    TE::Transform* NewTransform(const char* name) { return NewWrapped(name)->GetTransform(); }
    TE::RectTransform* NewRectTransform(const char* name)
    {
        GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents(name, "RectTransform", nullptr);
        Track(&gameObject);
        return static_cast<TE::RectTransform*>(static_cast<TE::GameObject*>(WrapperOf(&gameObject))->GetTransform());
    }
    // A root rect of (10, 20, 30, 40): the rect lies around the pivot, at minus pivot times size.
    TE::RectTransform* RectAt10_20_30_40()
    {
        TE::RectTransform* rect = NewRectTransform("Panel");
        rect->SetSizeDelta({30.0f, 40.0f});
        rect->SetPivot({-1.0f / 3.0f, -0.5f});
        return rect;
    }
};

std::vector<TE::Vector3> Elements(Tarnix::ArrayOf<TE::Vector3>* array)
{
    return std::vector<TE::Vector3>(array->Data(), array->Data() + array->GetLength());
}
} // namespace

// Under a parent turned a quarter about z (its y axis points along world -x): Self turns about
// the object's own y, World about the world's; the forward axis tells them apart.
TEST_F(TransformTests, RotateTurnsAboutTheOwnOrTheWorldAxes)
{
    const struct
    {
        TE::Space space;
        TE::Vector3 forward;
        TE::Vector3 localEuler;
    } rows[] = {
        // Ry90 first turns forward to +x, then the parent's Rz90 turns +x to +y.
        {TE::Space::Self, {0.0f, 1.0f, 0.0f}, {0.0f, 90.0f, 0.0f}},
        // The parent leaves forward alone, then the world's Ry90 turns it to +x. In the parent's
        // frame the world's y is its +x: a local quarter turn about x.
        {TE::Space::World, {1.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}},
        // Any value other than Self is the world's axes.
        {static_cast<TE::Space>(7), {1.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}},
    };
    for (const auto& row : rows)
    {
        const std::string what = "space " + std::to_string(static_cast<int>(row.space));
        TE::Transform* parent = NewTransform("Parent");
        parent->SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
        TE::Transform* child = NewTransform("Child");
        child->SetParent(parent, false);
        if (row.space == TE::Space::Self)
            child->Rotate(0.0f, 90.0f, 0.0f);
        else
            child->Rotate({0.0f, 90.0f, 0.0f}, row.space);
        ExpectNear(row.forward, child->GetForward(), what + ": forward");
        ExpectNear(row.localEuler, child->GetLocalEulerAngles(), what + ": local Euler angles");
    }
}

TEST_F(TransformTests, EulerAnglesAndAxesComeFromTheRotations)
{
    TE::Transform* parent = NewTransform("Parent");
    parent->SetEulerAngles({0.0f, 90.0f, 0.0f});
    TE::Transform* child = NewTransform("Child");
    child->SetParent(parent, false);
    const struct
    {
        TE::Vector3 set;
        TE::Vector3 read; // wrapped into [0, 360)
    } rows[] = {
        {{10.0f, 20.0f, 30.0f}, {10.0f, 20.0f, 30.0f}},
        {{0.0f, -90.0f, 0.0f}, {0.0f, 270.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& row : rows)
    {
        child->SetLocalEulerAngles(row.set);
        ExpectNear(row.read, child->GetLocalEulerAngles(), "local");
        child->SetEulerAngles(row.set);
        ExpectNear(row.read, child->GetEulerAngles(), "world");
    }
    // The parent's quarter turn about y: right is world -z, forward world +x, up stays.
    ExpectNear({0.0f, 0.0f, -1.0f}, parent->GetRight(), "right");
    ExpectNear({0.0f, 1.0f, 0.0f}, parent->GetUp(), "up");
    ExpectNear({1.0f, 0.0f, 0.0f}, parent->GetForward(), "forward");
    parent->SetPosition({1.0f, 2.0f, 3.0f});
    ExpectNear({1.0f, 2.0f, 2.0f}, parent->TransformPoint(1.0f, 0.0f, 0.0f), "point (1, 0, 0)");
    ExpectNear({1.0f, 0.0f, 0.0f}, parent->InverseTransformPoint({1.0f, 2.0f, 2.0f}), "back");
    ExpectNear({1.0f, 0.0f, 0.0f}, parent->TransformDirection({0.0f, 0.0f, 1.0f}), "direction");
}

// SetParent(p, false) keeps the local values, true (and the property) the world ones; only the
// property on a rect transform warns, and it re-parents all the same.
TEST_F(TransformTests, ReparentingKeepsLocalOrWorldValuesAndThePropertyWarnsForRects)
{
    const struct
    {
        const char* how;
        bool rect;
        bool keepsWorld;
        int warnings;
    } rows[] = {
        {"SetParent(p, false)", false, false, 0},
        {"SetParent(p, true)", false, true, 0},
        {"SetParent(p)", false, true, 0},
        {"parent =", false, true, 0},
        {"SetParent(p, false)", true, false, 0},
        {"parent =", true, true, 1},
    };
    for (const auto& row : rows)
    {
        const std::string what = std::string(row.how) + (row.rect ? " on a rect transform" : "");
        TE::Transform* parent = NewTransform("Parent");
        parent->SetPosition({10.0f, 0.0f, 0.0f});
        TE::Transform* child = row.rect ? NewRectTransform("Child") : NewTransform("Child");
        child->SetPosition({1.0f, 2.0f, 3.0f});
        TestLogCapture log;
        const std::string how = row.how;
        if (how == "SetParent(p, false)")
            child->SetParent(parent, false);
        else if (how == "SetParent(p, true)")
            child->SetParent(parent, true);
        else if (how == "SetParent(p)")
            child->SetParent(parent);
        else
            child->SetParentProperty(parent);
        EXPECT_EQ(parent, child->GetParent()) << what;
        ExpectNear(row.keepsWorld ? TE::Vector3{1.0f, 2.0f, 3.0f} : TE::Vector3{11.0f, 2.0f, 3.0f}, child->GetPosition(), what);
        ASSERT_EQ(static_cast<size_t>(row.warnings), log.Count()) << what;
        if (row.warnings == 1)
        {
            EXPECT_EQ(0, log.Messages()[0].find("The parent of a RectTransform was set through the parent property")) << log.Messages()[0];
            EXPECT_EQ(0x4200, log.Modes()[0]) << "a scripting warning";
            EXPECT_EQ(child->GetInstanceID(), log.InstanceIDs()[0]) << "the rect transform is the context";
        }
        child->SetParentProperty(nullptr);
        EXPECT_EQ(nullptr, child->GetParent()) << what;
    }
}

// The count is read on every move: a child added during the walk is reached, one removed
// shortens it.
TEST_F(TransformTests, TheChildEnumeratorReadsTheCountOnEveryMove)
{
    TE::Transform* parent = NewTransform("Parent");
    TE::Transform::ChildEnumerator* none = parent->GetEnumerator();
    EXPECT_FALSE(none->MoveNext());
    EXPECT_EQ(0, none->m_Index);

    TE::Transform* first = NewTransform("First");
    first->SetParent(parent);
    TE::Transform::ChildEnumerator* children = parent->GetEnumerator();
    EXPECT_EQ(-1, children->m_Index);
    ASSERT_TRUE(children->MoveNext());
    EXPECT_EQ(first, children->GetCurrent());
    TE::Transform* second = NewTransform("Second");
    second->SetParent(parent);
    ASSERT_TRUE(children->MoveNext()) << "the child added meanwhile";
    EXPECT_EQ(second, children->GetCurrent());
    EXPECT_FALSE(children->MoveNext());

    children->Reset();
    ASSERT_TRUE(children->MoveNext());
    second->SetParent(nullptr);
    EXPECT_FALSE(children->MoveNext()) << "the child removed meanwhile";

    // Past the end the engine refuses the index; a walk without owner raises.
    EXPECT_EQ("TrelmEngine.TrelmException: Transform child out of bounds", Raised([&] { children->GetCurrent(); }));
    TE::Transform::ChildEnumerator* ownerless = TE::Transform::ChildEnumerator::New(nullptr);
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object", Raised([&] { ownerless->GetCurrent(); }));
    EXPECT_EQ("TrelmEngine.TrelmException: Transform child out of bounds", Raised([&] { parent->GetChild(5); }));
}

TEST_F(TransformTests, CornersOfARectLocallyAndInTheWorld)
{
    TE::RectTransform* rect = RectAt10_20_30_40();
    const TE::Rect r = rect->GetRect();
    EXPECT_FLOAT_EQ(10.0f, r.x);
    EXPECT_FLOAT_EQ(20.0f, r.y);
    EXPECT_FLOAT_EQ(30.0f, r.width);
    EXPECT_FLOAT_EQ(40.0f, r.height);

    Tarnix::ArrayOf<TE::Vector3>* corners = Tarnix::ArrayOf<TE::Vector3>::New(5);
    corners->Data()[4] = {7.0f, 7.0f, 7.0f};
    rect->GetCornersLocal(corners);
    const std::vector<TE::Vector3> local = {{10, 20, 0}, {10, 60, 0}, {40, 60, 0}, {40, 20, 0}, {7, 7, 7}};
    for (size_t i = 0; i < local.size(); ++i)
        ExpectNear(local[i], corners->Data()[i], "local corner " + std::to_string(i));

    // Moved by (100, 0, 5) and scaled by 2.
    rect->SetPosition({100.0f, 0.0f, 5.0f});
    rect->SetLocalScale({2.0f, 2.0f, 2.0f});
    rect->GetCornersWorld(corners);
    const std::vector<TE::Vector3> world = {{120, 40, 5}, {120, 120, 5}, {180, 120, 5}, {180, 40, 5}, {7, 7, 7}};
    for (size_t i = 0; i < world.size(); ++i)
        ExpectNear(world[i], corners->Data()[i], "world corner " + std::to_string(i));

    // A short or missing array: an error each, nothing written.
    Tarnix::ArrayOf<TE::Vector3>* three = Tarnix::ArrayOf<TE::Vector3>::New(3);
    TestLogCapture log;
    rect->GetCornersWorld(three);
    rect->GetCornersLocal(three);
    rect->GetCornersLocal(nullptr);
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("GetCornersWorld needs an array of at least 4 elements", log.Messages()[0]);
    EXPECT_EQ("GetCornersLocal needs an array of at least 4 elements", log.Messages()[1]);
    EXPECT_EQ(0x4100, log.Modes()[0]) << "a scripting error";
    for (const TE::Vector3& corner : Elements(three))
        ExpectNear({0.0f, 0.0f, 0.0f}, corner, "a short array stays as it was");
}

// Moving one corner keeps the opposite one; setting a corner to where it is changes nothing.
TEST_F(TransformTests, OffsetsMoveOneCornerOnly)
{
    TE::RectTransform* rect = NewRectTransform("Panel");
    rect->SetSizeDelta({30.0f, 40.0f});
    rect->SetPivot({0.25f, 0.5f});
    rect->SetAnchoredPosition({5.0f, 6.0f});
    const auto lowerLeft = [&] { return rect->GetAnchoredPosition() - rect->GetSizeDelta() * rect->GetPivot(); };
    const auto upperRight = [&] { return rect->GetAnchoredPosition() + rect->GetSizeDelta() * (TE::Vector2{1.0f, 1.0f} - rect->GetPivot()); };
    const TE::Vector2 low = lowerLeft();
    const TE::Vector2 high = upperRight();
    ExpectNear({-2.5f, -14.0f}, low, "lower left");

    rect->SetLowerLeftOffset(low);
    ExpectNear({30.0f, 40.0f}, rect->GetSizeDelta(), "unchanged size");
    ExpectNear({5.0f, 6.0f}, rect->GetAnchoredPosition(), "unchanged position");

    rect->SetLowerLeftOffset({-10.0f, -20.0f});
    ExpectNear({-10.0f, -20.0f}, lowerLeft(), "moved lower left");
    ExpectNear(high, upperRight(), "upper right stays");
    rect->SetUpperRightOffset({50.0f, 60.0f});
    ExpectNear({50.0f, 60.0f}, upperRight(), "moved upper right");
    ExpectNear({-10.0f, -20.0f}, lowerLeft(), "lower left stays");
    ExpectNear({60.0f, 80.0f}, rect->GetSizeDelta(), "size");

    // The depth form keeps the local z apart from the anchored position.
    rect->SetAnchoredPositionWithDepth({1.0f, 2.0f, 3.0f});
    ExpectNear({1.0f, 2.0f, 3.0f}, rect->GetAnchoredPositionWithDepth(), "with depth");
    EXPECT_FLOAT_EQ(3.0f, rect->GetLocalPosition().z);
}

// The size along an axis counts the parent rect's share between the anchors; a parent that is
// no rect transform (or none) has size (0, 0).
TEST_F(TransformTests, SizeAlongAnAxisCountsTheParentsShareBetweenTheAnchors)
{
    TE::RectTransform* parent = NewRectTransform("Parent");
    parent->SetSizeDelta({200.0f, 100.0f});
    TE::RectTransform* child = NewRectTransform("Child");
    child->SetParent(parent, false);
    child->SetAnchorMin({0.25f, 0.0f});
    child->SetAnchorMax({0.75f, 1.0f});
    child->SetSizeDelta({0.0f, 0.0f});
    ExpectNear({200.0f, 100.0f}, child->GetParentRectSize(), "rect parent");

    child->SetSizeAlongAxis(TE::RectTransform::SizeAxis::Horizontal, 120.0f);
    child->SetSizeAlongAxis(TE::RectTransform::SizeAxis::Vertical, 30.0f);
    ExpectNear({20.0f, -70.0f}, child->GetSizeDelta(), "size deltas");
    EXPECT_FLOAT_EQ(120.0f, child->GetRect().width);
    EXPECT_FLOAT_EQ(30.0f, child->GetRect().height);
    EXPECT_EQ("System.IndexOutOfRangeException: Invalid Vector2 index",
              Raised([&] { child->SetSizeAlongAxis(static_cast<TE::RectTransform::SizeAxis>(2), 5.0f); }));
    ExpectNear({20.0f, -70.0f}, child->GetSizeDelta(), "nothing set");

    TE::Transform* plain = NewTransform("Plain");
    child->SetParent(plain, false);
    ExpectNear({0.0f, 0.0f}, child->GetParentRectSize(), "plain parent");
    child->SetParent(nullptr, false);
    ExpectNear({0.0f, 0.0f}, child->GetParentRectSize(), "no parent");
    child->SetSizeAlongAxis(TE::RectTransform::SizeAxis::Horizontal, 50.0f);
    EXPECT_FLOAT_EQ(50.0f, child->GetSizeDelta().x);
}

namespace
{
// Game.DrivenRecorder: static methods of the driven-properties delegate's shape.
class DrivenRecorder : public Tarnix::Object
{
    TARNIX_CLASS(DrivenRecorder, Tarnix::Object)
public:
    static void First(TE::RectTransform* driven) { Recorded().push_back("first " + std::to_string(driven->GetInstanceID())); }
    static void Second(TE::RectTransform*) { Recorded().push_back("second"); }

    static TE::RectTransform::ReapplyDrivenProperties* Handler(const char* name)
    {
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<DrivenRecorder>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "DrivenRecorder")
                                                  .Method("First", &DrivenRecorder::First)
                                                  .Method("Second", &DrivenRecorder::Second)
                                                  .Get();
        return static_cast<TE::RectTransform::ReapplyDrivenProperties*>(
            Tarnix::Delegate::Create(TE::RectTransform::ReapplyDrivenProperties::StaticClass(), nullptr, s_Class->FindOwnMethod(name, 1)));
    }
};
} // namespace

TEST_F(TransformTests, TheDrivenPropertiesHandlerCallsEachAddedDelegate)
{
    TE::RectTransform* rect = NewRectTransform("Driven");
    const std::string first = "first " + std::to_string(rect->GetInstanceID());
    TE::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(Calls{}, Take()) << "no handler: nothing";

    TE::RectTransform::ReapplyDrivenProperties* one = DrivenRecorder::Handler("First");
    TE::RectTransform::ReapplyDrivenProperties* two = DrivenRecorder::Handler("Second");
    TE::RectTransform::AddDrivenPropertiesHandler(one);
    TE::RectTransform::AddDrivenPropertiesHandler(two);
    TE::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ((Calls{first, "second"}), Take());
    TE::RectTransform::RemoveDrivenPropertiesHandler(one);
    TE::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ((Calls{"second"}), Take());
    TE::RectTransform::RemoveDrivenPropertiesHandler(two);
    EXPECT_EQ(nullptr, TE::RectTransform::s_DrivenPropertiesHandler);
}

// The logger's filter applies to the messages the script API logs; a null message is "Null".
TEST_F(TransformTests, MessagesGoThroughTheLoggersFilter)
{
    TE::Logger* logger = TE::Debug::GetLogger();
    TE::RectTransform* rect = NewRectTransform("Panel");
    TestLogCapture log;
    TE::Debug::LogError(nullptr);
    logger->SetFilterLogType(TE::LogType::Error);
    rect->SetParentProperty(nullptr);
    TE::Debug::LogError(Text("kept"));
    logger->SetLogEnabled(false);
    TE::Debug::LogError(Text("dropped"));
    logger->SetLogEnabled(true);
    logger->SetFilterLogType(TE::LogType::Log);
    EXPECT_EQ((std::vector<std::string>{"Null", "kept"}), log.Messages());
    EXPECT_EQ((std::vector<int>{0, 0}), log.InstanceIDs());
}

namespace
{
// Game.DestroyingLogHandler: a script's log handler that destroys its target's game object when
// a message comes.
class DestroyingLogHandler : public Tarnix::Object
{
    TARNIX_CLASS(DestroyingLogHandler, Tarnix::Object)
public:
    void LogFormat(TE::LogType, Tarnix::Object*, Tarnix::String*, Tarnix::ArrayOf<Tarnix::Object*>*)
    {
        Recorded().push_back("logged");
        TE::Object::DestroyImmediate(s_Target);
    }
    void LogException(Tarnix::Exception*, Tarnix::Object*) {}

    static DestroyingLogHandler* New()
    {
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<DestroyingLogHandler>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "DestroyingLogHandler")
                                                  .Method("LogFormat", &DestroyingLogHandler::LogFormat)
                                                  .Method("LogException", &DestroyingLogHandler::LogException)
                                                  .Interface<TE::ILogHandler>()
                                                  .Get();
        return static_cast<DestroyingLogHandler*>(s_Class->NewObject());
    }
    static inline TE::Object* s_Target = nullptr;
};
} // namespace

// The warning is a call out to script code: a handler that destroys the rect transform leaves
// the re-parenting to raise NullReferenceException, as any call on a destroyed transform does.
TEST_F(TransformTests, AHandlerThatDestroysTheRectTransformInItsWarningLeavesNothingDangling)
{
    TE::Logger* logger = TE::Debug::GetLogger();
    Tarnix::Object* defaultHandler = logger->GetLogHandler();
    TE::RectTransform* rect = NewRectTransform("Doomed");
    TE::Transform* parent = NewTransform("Parent");
    DestroyingLogHandler::s_Target = rect->GetGameObject();
    logger->SetLogHandler(DestroyingLogHandler::New());
    const std::string raised = Raised([&] { rect->SetParentProperty(parent); });
    logger->SetLogHandler(defaultHandler);
    DestroyingLogHandler::s_Target = nullptr;
    EXPECT_EQ(Calls{"logged"}, Take());
    EXPECT_EQ(0, raised.find("System.NullReferenceException")) << raised;
    EXPECT_FALSE(TE::Object::op_Implicit(rect));
    EXPECT_EQ(0, parent->GetChildCount());
}

// A walk whose owner is destroyed meanwhile raises at its next move.
TEST_F(TransformTests, AWalkOverADestroyedOwnerRaises)
{
    TE::Transform* parent = NewTransform("Parent");
    NewTransform("Child")->SetParent(parent);
    TE::Transform::ChildEnumerator* children = parent->GetEnumerator();
    ASSERT_TRUE(children->MoveNext());
    TE::Object::DestroyImmediate(parent->GetGameObject());
    const std::string raised = Raised([&] { children->MoveNext(); });
    EXPECT_EQ(0, raised.find("System.NullReferenceException")) << raised;
}
