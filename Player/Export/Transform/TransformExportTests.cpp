// The transform and rect-transform calls, resolved by signature as script code resolves them.
#include "Player/Export/Transform/TransformExport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/InternalCallBindings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using ExportTest::RaisedBy;
using ExportTest::Resolve;

namespace
{
typedef Tarnix::Object* Ref;
typedef void GetVector3(Ref, Vector3f*);
typedef void SetVector3(Ref, const Vector3f*);
typedef void GetQuaternion(Ref, Quaternionf*);
typedef void SetQuaternion(Ref, const Quaternionf*);
typedef void MapVector3(Ref, const Vector3f*, Vector3f*);
typedef void GetVector2(Ref, Vector2f*);
typedef void SetVector2(Ref, const Vector2f*);

const float kPi = 3.14159265f;

struct TransformExportTests : ExportTest::Fixture
{
    Transform& NewTransform(const char* name) { return *NewGameObject(name).GetTransformPtr(); }
    Ref Wrap(Object* object) { return WrapperOf(object); }
    // A parent moved, turned a quarter around y and scaled by 2, with one child.
    Transform& ChildOfMovedParent(Transform** parentOut = nullptr)
    {
        Transform& parent = NewTransform("Parent");
        parent.SetLocalPosition(Vector3f(1, 2, 3));
        parent.SetLocalRotation(Quaternionf(0, std::sin(kPi / 4), 0, std::cos(kPi / 4)));
        parent.SetLocalScale(Vector3f(2, 2, 2));
        Transform& child = NewTransform("Child");
        child.SetParent(&parent, Transform::kLocalPositionStays);
        if (parentOut != nullptr)
            *parentOut = &parent;
        return child;
    }
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

void ExpectNear(const Quaternionf& expected, const Quaternionf& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-5f) << what;
}
} // namespace

TEST_F(TransformExportTests, PositionsAndScalesCrossByAddressTheWorldSetterInTheParentsSpace)
{
    Transform& child = ChildOfMovedParent();
    const struct
    {
        const char* setter;
        const char* getter;
        Vector3f value;
        Vector3f local; // what the child stores afterwards
    } rows[] = {
        {"TrelmEngine.Transform::set_localPosition_Injected(TrelmEngine.Vector3&)", "TrelmEngine.Transform::get_localPosition_Injected(TrelmEngine.Vector3&)",
         Vector3f(4, 5, 6), Vector3f(4, 5, 6)},
        // (5, 6, 7) - (1, 2, 3) = (4, 4, 4), turned back a quarter around y and halved.
        {"TrelmEngine.Transform::set_position_Injected(TrelmEngine.Vector3&)", "TrelmEngine.Transform::get_position_Injected(TrelmEngine.Vector3&)",
         Vector3f(5, 6, 7), Vector3f(-2, 2, 2)},
        {"TrelmEngine.Transform::set_localScale_Injected(TrelmEngine.Vector3&)", "TrelmEngine.Transform::get_localScale_Injected(TrelmEngine.Vector3&)",
         Vector3f(1, 3, 0.5f), Vector3f(1, 3, 0.5f)},
    };
    for (const auto& row : rows)
    {
        Resolve<SetVector3>(row.setter)(Wrap(&child), &row.value);
        Vector3f read(0, 0, 0);
        Resolve<GetVector3>(row.getter)(Wrap(&child), &read);
        ExpectNear(row.value, read, row.getter);
    }
    ExpectNear(Vector3f(-2, 2, 2), child.GetLocalPosition(), "local position after the world setter");
    Vector3f lossy;
    Resolve<GetVector3>("TrelmEngine.Transform::get_lossyScale_Injected(TrelmEngine.Vector3&)")(Wrap(&child), &lossy);
    ExpectNear(Vector3f(2, 6, 1), lossy, "lossy scale");
}

// Stored rotations are normalised above a squared length of 1e-30, else the identity.
TEST_F(TransformExportTests, RotationSettersNormaliseAndTheWorldSetterConvertsIntoTheParent)
{
    Transform& child = ChildOfMovedParent();
    auto setLocal = Resolve<SetQuaternion>("TrelmEngine.Transform::set_localRotation_Injected(TrelmEngine.Quaternion&)");
    auto getLocal = Resolve<GetQuaternion>("TrelmEngine.Transform::get_localRotation_Injected(TrelmEngine.Quaternion&)");
    auto setWorld = Resolve<SetQuaternion>("TrelmEngine.Transform::set_rotation_Injected(TrelmEngine.Quaternion&)");
    auto getWorld = Resolve<GetQuaternion>("TrelmEngine.Transform::get_rotation_Injected(TrelmEngine.Quaternion&)");
    const struct
    {
        Quaternionf given;
        Quaternionf stored;
    } rows[] = {
        {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 0, 1e-16f, 0), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 3, 0, 4), Quaternionf(0, 0.6f, 0, 0.8f)},
    };
    for (const auto& row : rows)
    {
        Quaternionf read;
        setLocal(Wrap(&child), &row.given);
        getLocal(Wrap(&child), &read);
        ExpectNear(row.stored, read, "local");
    }
    // The world identity under the parent's quarter turn is the opposite quarter turn locally.
    const Quaternionf twice(0, 0, 0, 2);
    setWorld(Wrap(&child), &twice);
    Quaternionf world;
    getWorld(Wrap(&child), &world);
    ExpectNear(Quaternionf(0, 0, 0, 1), world, "world");
    ExpectNear(Quaternionf(0, -std::sin(kPi / 4), 0, std::cos(kPi / 4)), child.GetLocalRotation(), "local after world");
}

TEST_F(TransformExportTests, DirectionsIgnoreTranslationAndScaleMagnitudePointsApplyBoth)
{
    Transform& child = ChildOfMovedParent();
    const struct
    {
        const char* signature;
        Vector3f in;
        Vector3f out;
    } rows[] = {
        {"TrelmEngine.Transform::TransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
        {"TrelmEngine.Transform::InverseTransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
        {"TrelmEngine.Transform::TransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", Vector3f(0, 0, 1), Vector3f(3, 2, 3)},
        {"TrelmEngine.Transform::InverseTransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", Vector3f(3, 2, 3), Vector3f(0, 0, 1)},
    };
    for (const auto& row : rows)
    {
        Vector3f out(9, 9, 9);
        Resolve<MapVector3>(row.signature)(Wrap(&child), &row.in, &out);
        ExpectNear(row.out, out, row.signature);
        // One variable as argument and result.
        Vector3f same = row.in;
        Resolve<MapVector3>(row.signature)(Wrap(&child), &same, &same);
        ExpectNear(row.out, same, row.signature);
    }
    // A negative scale of an ancestor flips the direction on its axis.
    Transform& mirror = NewTransform("Mirror");
    mirror.SetLocalScale(Vector3f(-3, 1, 1));
    Transform& mirrored = NewTransform("Mirrored");
    mirrored.SetParent(&mirror, Transform::kLocalPositionStays);
    const Vector3f right(1, 0, 0);
    Vector3f flipped;
    Resolve<MapVector3>(rows[0].signature)(Wrap(&mirrored), &right, &flipped);
    ExpectNear(Vector3f(-1, 0, 0), flipped, "mirrored");
}

TEST_F(TransformExportTests, MatricesAreTheSixtyFourBytesOfTheEngines)
{
    Transform& child = ChildOfMovedParent();
    child.SetLocalPosition(Vector3f(0, 0, 1));
    Matrix4x4f toWorld, toLocal, expected;
    std::memset(&toWorld, 0xff, sizeof(toWorld));
    Resolve<void(Ref, Matrix4x4f*)>("TrelmEngine.Transform::get_localToWorldMatrix_Injected(TrelmEngine.Matrix4x4&)")(Wrap(&child), &toWorld);
    child.GetLocalToWorldMatrix(expected);
    EXPECT_EQ(0, std::memcmp(&expected, &toWorld, sizeof(expected)));
    // Column-major: the translation is the last column, the world position of the child.
    ExpectNear(Vector3f(3, 2, 3), Vector3f(toWorld.m_Data[12], toWorld.m_Data[13], toWorld.m_Data[14]), "translation");
    Resolve<void(Ref, Matrix4x4f*)>("TrelmEngine.Transform::get_worldToLocalMatrix_Injected(TrelmEngine.Matrix4x4&)")(Wrap(&child), &toLocal);
    child.GetWorldToLocalMatrix(expected);
    EXPECT_EQ(0, std::memcmp(&expected, &toLocal, sizeof(expected)));
}

TEST_F(TransformExportTests, LookAtTurnsTheForwardAxisOntoTheTargetAndStaysAtItsOwnPosition)
{
    auto lookAt = Resolve<void(Ref, const Vector3f*, const Vector3f*)>("TrelmEngine.Transform::Internal_LookAt_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
    Transform& looking = NewTransform("Looking");
    looking.SetPosition(Vector3f(1, 1, 1));
    const Vector3f up(0, 1, 0);
    const Vector3f target(1, 1, 5);
    const Quaternionf start(0, 0.6f, 0, 0.8f);
    looking.SetRotation(start);
    const Vector3f own(1, 1, 1);
    lookAt(Wrap(&looking), &own, &up);
    ExpectNear(start, looking.GetRotation(), "at its own position");

    lookAt(Wrap(&looking), &target, &up);
    ExpectNear(Vector3f(0, 0, 1), RotateVectorByQuat(looking.GetRotation(), Vector3f(0, 0, 1)), "forward");
    // Straight up, parallel to up: the turn of the forward axis onto the direction.
    const Vector3f above(1, 4, 1);
    lookAt(Wrap(&looking), &above, &up);
    ExpectNear(Vector3f(0, 1, 0), RotateVectorByQuat(looking.GetRotation(), Vector3f(0, 0, 1)), "forward up");
}

TEST_F(TransformExportTests, ParentsChildrenAndSiblingsWithTheirRefusals)
{
    Transform* parent = nullptr;
    Transform& child = ChildOfMovedParent(&parent);
    Transform& second = NewTransform("Second");
    auto getParent = Resolve<Ref(Ref)>("TrelmEngine.Transform::GetParent()");
    auto setParent = Resolve<void(Ref, Ref, unsigned char)>("TrelmEngine.Transform::SetParent(TrelmEngine.Transform,System.Boolean)");
    auto childCount = Resolve<int32_t(Ref)>("TrelmEngine.Transform::get_childCount()");
    auto getChild = Resolve<Ref(Ref, int32_t)>("TrelmEngine.Transform::GetChild(System.Int32)");
    auto siblingIndex = Resolve<int32_t(Ref)>("TrelmEngine.Transform::GetSiblingIndex()");
    auto firstSibling = Resolve<void(Ref)>("TrelmEngine.Transform::SetAsFirstSibling()");
    auto isChildOf = Resolve<unsigned char(Ref, Ref)>("TrelmEngine.Transform::IsChildOf(TrelmEngine.Transform)");

    EXPECT_EQ(Wrap(parent), getParent(Wrap(&child)));
    EXPECT_EQ(nullptr, getParent(Wrap(parent)));
    EXPECT_EQ(0, siblingIndex(Wrap(parent)));

    // Mode 1 keeps the world position, mode 2 the local one.
    second.SetPosition(Vector3f(3, 2, 3));
    setParent(Wrap(&second), Wrap(parent), 1);
    ExpectNear(Vector3f(3, 2, 3), second.GetPosition(), "world position stays");
    setParent(Wrap(&second), nullptr, 0);
    EXPECT_EQ(nullptr, second.GetParent());
    ExpectNear(Vector3f(0, 0, 1), second.GetPosition(), "local position stays");
    setParent(Wrap(&second), Wrap(parent), 2); // any non-zero byte is true
    ExpectNear(Vector3f(0, 0, 1), second.GetPosition(), "world position stays again");

    EXPECT_EQ(2, childCount(Wrap(parent)));
    EXPECT_EQ(1, siblingIndex(Wrap(&second)));
    firstSibling(Wrap(&second));
    EXPECT_EQ(0, siblingIndex(Wrap(&second)));
    EXPECT_EQ(Wrap(&second), getChild(Wrap(parent), 0));
    EXPECT_EQ(Wrap(&child), getChild(Wrap(parent), 1));
    for (int32_t outside : {2, -1, 1 << 30})
        EXPECT_EQ("TrelmEngine.TrelmException: Transform child out of bounds", RaisedBy([&] { getChild(Wrap(parent), outside); })) << outside;

    EXPECT_EQ(1, isChildOf(Wrap(&child), Wrap(&child)));
    EXPECT_EQ(1, isChildOf(Wrap(&child), Wrap(parent)));
    EXPECT_EQ(0, isChildOf(Wrap(parent), Wrap(&child)));
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: parent", RaisedBy([&] { isChildOf(Wrap(&child), nullptr); }));

    // A destroyed parent is no parent: the transform becomes a root.
    Transform& gone = NewTransform("Gone");
    Ref goneWrapper = Wrap(&gone);
    GameObjectUtility::DestroyObjectFully(gone.GetGameObjectPtr());
    setParent(Wrap(&second), goneWrapper, 1);
    EXPECT_EQ(nullptr, second.GetParent());
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: parent", RaisedBy([&] { isChildOf(Wrap(&child), goneWrapper); }));
}

// Setters mark changes only for a different value.
TEST_F(TransformExportTests, HasChangedStaysClearForAnEqualValue)
{
    Transform& transform = NewTransform("Changing");
    auto getChanged = Resolve<unsigned char(Ref)>("TrelmEngine.Transform::get_hasChanged()");
    auto setChanged = Resolve<void(Ref, unsigned char)>("TrelmEngine.Transform::set_hasChanged(System.Boolean)");
    auto setLocal = Resolve<SetVector3>("TrelmEngine.Transform::set_localPosition_Injected(TrelmEngine.Vector3&)");
    const Vector3f place(1, 2, 3);
    setLocal(Wrap(&transform), &place);
    setChanged(Wrap(&transform), 0);
    EXPECT_EQ(0, getChanged(Wrap(&transform)));
    setLocal(Wrap(&transform), &place);
    EXPECT_EQ(0, getChanged(Wrap(&transform)));
    const Vector3f moved(1, 2, 4);
    setLocal(Wrap(&transform), &moved);
    EXPECT_EQ(1, getChanged(Wrap(&transform)));
    setChanged(Wrap(&transform), 0);
    setChanged(Wrap(&transform), 7);
    EXPECT_EQ(1, getChanged(Wrap(&transform)));
}

TEST_F(TransformExportTests, RectTransformPropertiesGoThroughItsSettersAndTheRectIsUpToDate)
{
    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Panel", "RectTransform", nullptr);
    Track(&gameObject);
    UI::RectTransform* rectTransform = dynamic_cast<UI::RectTransform*>(gameObject.GetTransformPtr());
    ASSERT_NE(nullptr, rectTransform);
    const struct
    {
        const char* setter;
        const char* getter;
        Vector2f value;
    } rows[] = {
        {"TrelmEngine.RectTransform::set_anchorMin_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::get_anchorMin_Injected(TrelmEngine.Vector2&)", Vector2f(0.25f, 0.25f)},
        {"TrelmEngine.RectTransform::set_anchorMax_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::get_anchorMax_Injected(TrelmEngine.Vector2&)", Vector2f(0.25f, 0.25f)},
        {"TrelmEngine.RectTransform::set_sizeDelta_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::get_sizeDelta_Injected(TrelmEngine.Vector2&)", Vector2f(100, 50)},
        {"TrelmEngine.RectTransform::set_pivot_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::get_pivot_Injected(TrelmEngine.Vector2&)", Vector2f(0, 1)},
        {"TrelmEngine.RectTransform::set_anchoredPosition_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::get_anchoredPosition_Injected(TrelmEngine.Vector2&)", Vector2f(7, -3)},
    };
    for (const auto& row : rows)
    {
        Resolve<SetVector2>(row.setter)(Wrap(rectTransform), &row.value);
        Vector2f read(-1, -1);
        Resolve<GetVector2>(row.getter)(Wrap(rectTransform), &read);
        EXPECT_EQ(row.value.x, read.x) << row.getter;
        EXPECT_EQ(row.value.y, read.y) << row.getter;
    }
    EXPECT_EQ(100, rectTransform->GetSizeDelta().x);
    // The pivot at the top left: the rect runs right and down from the origin.
    Rectf rect(0, 0, 0, 0);
    Resolve<void(Ref, Rectf*)>("TrelmEngine.RectTransform::get_rect_Injected(TrelmEngine.Rect&)")(Wrap(rectTransform), &rect);
    EXPECT_EQ(0, rect.x);
    EXPECT_EQ(-50, rect.y);
    EXPECT_EQ(100, rect.width);
    EXPECT_EQ(50, rect.height);
}

// A NaN or infinite component is refused with one warning naming the property, and the
// transform keeps what it had (and stays unchanged for the hierarchy).
TEST_F(TransformExportTests, NonFiniteValuesAreRefusedWithAWarningAndTheOldValueKept)
{
    const float nan = std::nanf(""), inf = INFINITY;
    Transform& transform = ChildOfMovedParent();
    const Vector3f position = transform.GetLocalPosition(), scale = transform.GetLocalScale();
    const Quaternionf rotation = transform.GetLocalRotation();
    const Vector3f badVector(1, nan, 2);
    const Quaternionf badRotation(0, 0, inf, 1);
    struct Row
    {
        const char* setter;
        const void* value;
        bool rotation;
        const char* property;
    };
    const Row rows[] = {
        {"TrelmEngine.Transform::set_position_Injected(TrelmEngine.Vector3&)", &badVector, false, "Transform.position"},
        {"TrelmEngine.Transform::set_localPosition_Injected(TrelmEngine.Vector3&)", &badVector, false, "Transform.localPosition"},
        {"TrelmEngine.Transform::set_localScale_Injected(TrelmEngine.Vector3&)", &badVector, false, "Transform.localScale"},
        {"TrelmEngine.Transform::set_rotation_Injected(TrelmEngine.Quaternion&)", &badRotation, true, "Transform.rotation"},
        {"TrelmEngine.Transform::set_localRotation_Injected(TrelmEngine.Quaternion&)", &badRotation, true, "Transform.localRotation"},
    };
    for (const Row& row : rows)
    {
        TestLogCapture log;
        if (row.rotation)
            Resolve<void(Ref, const Quaternionf*)>(row.setter)(Wrap(&transform), static_cast<const Quaternionf*>(row.value));
        else
            Resolve<SetVector3>(row.setter)(Wrap(&transform), static_cast<const Vector3f*>(row.value));
        ASSERT_EQ(1u, log.Count()) << row.setter;
        EXPECT_EQ(std::string(row.property) + " was given a value that is not finite (NaN or infinity); it keeps its value.", log.Messages()[0]);
        EXPECT_EQ(position, transform.GetLocalPosition()) << row.setter;
        EXPECT_EQ(scale, transform.GetLocalScale()) << row.setter;
        ExpectNear(rotation, transform.GetLocalRotation(), row.setter);
    }

    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Panel", "RectTransform", nullptr);
    Track(&gameObject);
    UI::RectTransform* rectTransform = dynamic_cast<UI::RectTransform*>(gameObject.GetTransformPtr());
    ASSERT_NE(nullptr, rectTransform);
    const Vector2f anchoredPosition = rectTransform->GetAnchoredPositionRaw(), sizeDelta = rectTransform->GetSizeDelta();
    const Vector2f badPoint(-inf, 0);
    for (const char* name : {"anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot"})
    {
        TestLogCapture log;
        const std::string setter = std::string("TrelmEngine.RectTransform::set_") + name + "_Injected(TrelmEngine.Vector2&)";
        Resolve<SetVector2>(setter.c_str())(Wrap(rectTransform), &badPoint);
        ASSERT_EQ(1u, log.Count()) << name;
        EXPECT_EQ(std::string("RectTransform.") + name + " was given a value that is not finite (NaN or infinity); it keeps its value.", log.Messages()[0]);
    }
    EXPECT_EQ(anchoredPosition, rectTransform->GetAnchoredPositionRaw());
    EXPECT_EQ(sizeDelta, rectTransform->GetSizeDelta());
    EXPECT_TRUE(std::isfinite(rectTransform->GetAnchorMin().x) && std::isfinite(rectTransform->GetPivot().x));
}

// Every call refuses a destroyed transform before it looks at an argument: each row is called
// through its own type with null argument addresses, which a wrapper would dereference had it
// not refused first.
TEST_F(TransformExportTests, EveryCallRaisesForADestroyedTransformBeforeItsArguments)
{
    using ExportTest::ZeroArguments;
    const std::vector<ExportTest::RowsOfType> types = {
        {&ZeroArguments<GetVector3>::Call,
         {"TrelmEngine.Transform::get_position_Injected(TrelmEngine.Vector3&)", "TrelmEngine.Transform::get_localPosition_Injected(TrelmEngine.Vector3&)",
          "TrelmEngine.Transform::get_localScale_Injected(TrelmEngine.Vector3&)", "TrelmEngine.Transform::get_lossyScale_Injected(TrelmEngine.Vector3&)"}},
        {&ZeroArguments<SetVector3>::Call,
         {"TrelmEngine.Transform::set_position_Injected(TrelmEngine.Vector3&)", "TrelmEngine.Transform::set_localPosition_Injected(TrelmEngine.Vector3&)",
          "TrelmEngine.Transform::set_localScale_Injected(TrelmEngine.Vector3&)"}},
        {&ZeroArguments<GetQuaternion>::Call,
         {"TrelmEngine.Transform::get_rotation_Injected(TrelmEngine.Quaternion&)", "TrelmEngine.Transform::get_localRotation_Injected(TrelmEngine.Quaternion&)"}},
        {&ZeroArguments<SetQuaternion>::Call,
         {"TrelmEngine.Transform::set_rotation_Injected(TrelmEngine.Quaternion&)", "TrelmEngine.Transform::set_localRotation_Injected(TrelmEngine.Quaternion&)"}},
        {&ZeroArguments<void(Ref, Matrix4x4f*)>::Call,
         {"TrelmEngine.Transform::get_worldToLocalMatrix_Injected(TrelmEngine.Matrix4x4&)",
          "TrelmEngine.Transform::get_localToWorldMatrix_Injected(TrelmEngine.Matrix4x4&)"}},
        {&ZeroArguments<void(Ref, const Vector3f*, const Vector3f*)>::Call,
         {"TrelmEngine.Transform::Internal_LookAt_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)"}},
        {&ZeroArguments<MapVector3>::Call,
         {"TrelmEngine.Transform::TransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
          "TrelmEngine.Transform::InverseTransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
          "TrelmEngine.Transform::TransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
          "TrelmEngine.Transform::InverseTransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)"}},
        {&ZeroArguments<unsigned char(Ref)>::Call, {"TrelmEngine.Transform::get_hasChanged()"}},
        {&ZeroArguments<void(Ref, unsigned char)>::Call, {"TrelmEngine.Transform::set_hasChanged(System.Boolean)"}},
        {&ZeroArguments<Ref(Ref)>::Call, {"TrelmEngine.Transform::GetParent()"}},
        {&ZeroArguments<void(Ref, Ref, unsigned char)>::Call, {"TrelmEngine.Transform::SetParent(TrelmEngine.Transform,System.Boolean)"}},
        {&ZeroArguments<int32_t(Ref)>::Call, {"TrelmEngine.Transform::get_childCount()", "TrelmEngine.Transform::GetSiblingIndex()"}},
        {&ZeroArguments<void(Ref)>::Call, {"TrelmEngine.Transform::SetAsFirstSibling()"}},
        {&ZeroArguments<unsigned char(Ref, Ref)>::Call, {"TrelmEngine.Transform::IsChildOf(TrelmEngine.Transform)"}},
        {&ZeroArguments<Ref(Ref, int32_t)>::Call, {"TrelmEngine.Transform::GetChild(System.Int32)"}},
        {&ZeroArguments<void(Ref, Rectf*)>::Call, {"TrelmEngine.RectTransform::get_rect_Injected(TrelmEngine.Rect&)"}},
        {&ZeroArguments<GetVector2>::Call,
         {"TrelmEngine.RectTransform::get_anchorMin_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::get_anchorMax_Injected(TrelmEngine.Vector2&)",
          "TrelmEngine.RectTransform::get_anchoredPosition_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::get_sizeDelta_Injected(TrelmEngine.Vector2&)",
          "TrelmEngine.RectTransform::get_pivot_Injected(TrelmEngine.Vector2&)"}},
        {&ZeroArguments<SetVector2>::Call,
         {"TrelmEngine.RectTransform::set_anchorMin_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::set_anchorMax_Injected(TrelmEngine.Vector2&)",
          "TrelmEngine.RectTransform::set_anchoredPosition_Injected(TrelmEngine.Vector2&)", "TrelmEngine.RectTransform::set_sizeDelta_Injected(TrelmEngine.Vector2&)",
          "TrelmEngine.RectTransform::set_pivot_Injected(TrelmEngine.Vector2&)"}},
    };
    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Doomed", "RectTransform", nullptr);
    Ref destroyed = Wrap(gameObject.GetTransformPtr());
    GameObjectUtility::DestroyObjectFully(&gameObject);
    const InternalCallBindingTable& table = GetTransformBindings();
    ASSERT_EQ(38u, table.count);
    for (size_t i = 0; i < table.count; ++i)
    {
        const InternalCallBinding& row = table.bindings[i];
        ExportTest::ZeroArgumentCall call = ExportTest::FindZeroArgumentCall(types, row.signature);
        ASSERT_NE(nullptr, call) << "no function type listed for " << row.signature;
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { call(row.function, destroyed); })) << row.signature;
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { call(row.function, nullptr); })) << row.signature;
    }
}
