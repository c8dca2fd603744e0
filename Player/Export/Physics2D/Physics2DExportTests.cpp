// The 2-D physics internal calls, resolved by their full signatures as script code resolves
// them, over a row of five boxes: the short-array and list forms, the all-results forms, the
// null-target and null-results refusals, the instance calls, the collision argument of a
// message, and the touch path a widget's touch takes (camera ray, ray intersection, hit object).
#include "Player/Export/Physics2D/Physics2DExport.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PhysicsQueryTypes2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Player/Export/Physics2D/ContactTestScripts.h"
#include "Player/Export/Physics2D/Physics2DWorldTestFixture.h"
#include "Scripts/Engine/Physics2D/Physics2DValues.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using ExportTest::RaisedBy;
using ExportTest::Resolve;

namespace
{
// Both containers hold the script-side hit record by value, so a test reads a field such as
// Data()[0].collider straight from the storage the call filled.
typedef Tarnix::ArrayOf<TrelmEngine::RaycastHit2D> HitArray;
typedef Tarnix::List<TrelmEngine::RaycastHit2D> HitList;

// Each string is the whole lookup key: class, method and parameter types in script spelling, where
// & marks a value passed by address. Resolve takes the C++ type from its caller, so a changed
// signature here needs the matching typedef below changed with it.
const char* const kRaycastArray = "TrelmEngine.PhysicsScene2D::RaycastArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D[])";
const char* const kRaycastList = "TrelmEngine.PhysicsScene2D::RaycastList_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,System.Collections.Generic.List`1<TrelmEngine.RaycastHit2D>)";
const char* const kRaycast = "TrelmEngine.PhysicsScene2D::Raycast_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D&)";
const char* const kLinecast = "TrelmEngine.PhysicsScene2D::Linecast_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D&)";
const char* const kIntersectionArray = "TrelmEngine.PhysicsScene2D::GetRayIntersectionArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector3&,TrelmEngine.Vector3&,System.Single,System.Int32,TrelmEngine.RaycastHit2D[])";
const char* const kOverlapPoint = "TrelmEngine.PhysicsScene2D::OverlapPoint_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&)";
const char* const kOverlapPointArray = "TrelmEngine.PhysicsScene2D::OverlapPointArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&,TrelmEngine.Collider2D[])";
const char* const kHitTriggers = "TrelmEngine.Physics2D::get_queriesHitTriggers()";
const char* const kIntersectionAll = "TrelmEngine.Physics2D::GetRayIntersectionAll_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector3&,TrelmEngine.Vector3&,System.Single,System.Int32)";
const char* const kOverlapCircleAll = "TrelmEngine.Physics2D::OverlapCircleAll_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&)";

// The typedefs mirror the signatures one parameter at a time: a script & becomes a pointer, and an
// array or list becomes an object pointer. The int32_t results are hit counts. The compiler can't
// compare a typedef with its string, so a wrong pairing would still build and then call with the
// wrong arguments.
typedef int32_t RaycastArrayCall(const int32_t*, const Vector2f*, const Vector2f*, float, const ContactFilter*, Tarnix::Array*);
typedef int32_t RaycastListCall(const int32_t*, const Vector2f*, const Vector2f*, float, const ContactFilter*, Tarnix::Object*);
typedef void RaycastCall(const int32_t*, const Vector2f*, const Vector2f*, float, const ContactFilter*, RaycastHit2D*);
typedef void LinecastCall(const int32_t*, const Vector2f*, const Vector2f*, const ContactFilter*, RaycastHit2D*);
typedef int32_t IntersectionArrayCall(const int32_t*, const Vector3f*, const Vector3f*, float, int32_t, Tarnix::Array*);
typedef Tarnix::Object* OverlapPointCall(const int32_t*, const Vector2f*, const ContactFilter*);
typedef int32_t OverlapPointArrayCall(const int32_t*, const Vector2f*, const ContactFilter*, Tarnix::Array*);
// A script boolean crosses as one byte, here as a result and in BoolSetCall as an argument, hence
// unsigned char and not bool.
typedef unsigned char HitTriggersCall();
typedef Tarnix::Array* IntersectionAllCall(const int32_t*, const Vector3f*, const Vector3f*, float, int32_t);
typedef Tarnix::Array* OverlapCircleAllCall(const int32_t*, const Vector2f*, float, const ContactFilter*);
// One shape serves the vector getters and setters alike. The pointer isn't const because a getter
// writes its result through it.
typedef void VectorCall(Tarnix::Object*, Vector2f*);
typedef float FloatGetCall(Tarnix::Object*);
typedef void FloatSetCall(Tarnix::Object*, float);
typedef void IntSetCall(Tarnix::Object*, int32_t);
typedef void BoolSetCall(Tarnix::Object*, unsigned char);
// The bounds arrive as six floats, the centre's x, y, z followed by the extents' x, y, z, so index
// 0 is centre x and index 3 is extent x.
typedef void BoundsCall(Tarnix::Object*, float*);
typedef void ObjectSetCall(Tarnix::Object*, Tarnix::Object*);
typedef void ArraySetCall(Tarnix::Object*, Tarnix::Array*);

const float kInf = std::numeric_limits<float>::infinity();

// Element i of an array of engine-object references, whatever script class types it.
::Object* NativeAt(Tarnix::Array* array, int index)
{
    // An element is a reference to a script wrapper, so the address is stepped by the size of a
    // reference and the wrapper then gives up its native object. That lets a result be compared
    // with the pointers in boxes. The index has to lie inside the array.
    return Scripting::GetNativePtrFromScriptWrapper(*static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(array, index, sizeof(ScriptingObjectPtr))));
}
// The shared ray starts five units left of box 0 and runs along the row's centre line. It enters
// box i at distance i + 4.75, so a length of 20 reaches all five.
const Vector2f kOrigin(-5.0f, 0.0f), kRight(1.0f, 0.0f);

// Adds the row of boxes and the arguments shared by the scene queries to the world the base
// fixture builds. The handle and filter are members because the calls take them by address.
struct Physics2DExportTests : Physics2DTest::WorldFixture
{
    void SetUp() override
    {
        // The base set-up has to run first, since the next line already uses the manager.
        Physics2DTest::WorldFixture::SetUp();
        handle = manager->GetDefaultPhysicsScene();
        // Box i stands at x = i and also at depth z = i. Rays in the plane can tell the boxes
        // apart by x, and rays through space by depth.
        for (int i = 0; i < 5; ++i)
            boxes.push_back(&Box(("Box" + std::to_string(i)).c_str(), Vector3f(float(i), 0.0f, float(i))));
    }

    int32_t handle = 0;
    // The index doubles as the box's x and depth. The 2-D ray results below also list the boxes in
    // this order.
    std::vector<BoxCollider2D*> boxes;
    // Left as constructed, it holds back none of the five boxes, so the expected counts come from
    // geometry alone.
    ContactFilter filter;
};
} // namespace

// The returned count is the number of elements written, not the number of colliders found: five
// boxes lie on the ray, yet two slots give 2.
TEST_F(Physics2DExportTests, AShortArrayTakesTheNearestHitsAndKeepsTheRest)
{
    auto raycastArray = Resolve<RaycastArrayCall>(kRaycastArray);
    ASSERT_NE(nullptr, raycastArray);
    HitArray* two = HitArray::New(2);
    ASSERT_EQ(2, raycastArray(&handle, &kOrigin, &kRight, 20.0f, &filter, two));
    EXPECT_EQ(boxes[0]->GetInstanceID(), two->Data()[0].collider);
    EXPECT_EQ(boxes[1]->GetInstanceID(), two->Data()[1].collider);
    // The ray starts at x = -5 and box 0's left face is at -0.25, half of its 0.5 width, which
    // leaves 4.75.
    EXPECT_FLOAT_EQ(4.75f, two->Data()[0].distance);
    // An array of length zero is a valid argument and gives 0, unlike a null one, which raises.
    EXPECT_EQ(0, raycastArray(&handle, &kOrigin, &kRight, 20.0f, &filter, HitArray::New(0)));

    HitArray* many = HitArray::New(8);
    // A marker in the last slot. Five hits fill elements 0 to 4, so an implementation that cleared
    // the rest of the array would wipe it.
    many->Data()[7].collider = 77;
    EXPECT_EQ(5, raycastArray(&handle, &kOrigin, &kRight, 20.0f, &filter, many));
    EXPECT_EQ(77, many->Data()[7].collider) << "elements past the count keep what they held";

    auto intersectionArray = Resolve<IntersectionArrayCall>(kIntersectionArray);
    // This ray runs along +z at x = 2, where only box 2, spanning 1.75 to 2.25, stands in its way.
    // The mask -1 has all bits set and so admits every layer.
    const Vector3f from(2.0f, 0.0f, -10.0f), forward(0.0f, 0.0f, 1.0f);
    HitArray* one = HitArray::New(1);
    ASSERT_EQ(1, intersectionArray(&handle, &from, &forward, kInf, -1, one));
    EXPECT_EQ(boxes[2]->GetInstanceID(), one->Data()[0].collider);

    auto overlapPointArray = Resolve<OverlapPointArrayCall>(kOverlapPointArray);
    // The call wants a Collider2D array, but a plain object array serves here because the elements
    // are references in both. NativeAt reads them back the same way.
    Tarnix::Array* colliders = Tarnix::ArrayOf<Tarnix::Object*>::New(3);
    const Vector2f at(3.0f, 0.0f);
    // The point (3, 0) lies in box 3 alone, so the count is 1 although the array has room for
    // three.
    ASSERT_EQ(1, overlapPointArray(&handle, &at, &filter, colliders));
    EXPECT_EQ(boxes[3], NativeAt(colliders, 0));
}

// Looks inside the list as well as at its public count, because the call fills the storage
// directly and has to keep the item array, the size and the version in agreement.
TEST_F(Physics2DExportTests, AListIsFilledGrownAndCounted)
{
    auto raycastList = Resolve<RaycastListCall>(kRaycastList);
    ASSERT_NE(nullptr, raycastList);
    // Room for 10: the array stays, the size is the hit count, the version moves on.
    HitList* list = HitList::New(10);
    // Reads the list's item array at byte 16, and its version at byte 28 below. These offsets tie
    // the test to the list's memory layout and must follow any change to it.
    Tarnix::Array* items = *reinterpret_cast<Tarnix::Array**>(reinterpret_cast<char*>(list) + 16);
    // A marker in the last of the ten slots, well beyond the three hits expected.
    reinterpret_cast<HitArray*>(items)->Data()[9].collider = 99;
    // Held as a reference, so the later comparison reads the list's current version, while before
    // keeps a copy of the old one.
    int32_t& version = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + 28);
    const int32_t before = version;
    // Starting at x = 1.5 puts boxes 0 and 1 behind the ray, since box 1 ends at 1.25. Boxes 2, 3
    // and 4 remain, which gives the count of 3.
    const Vector2f origin(1.5f, 0.0f);
    ASSERT_EQ(3, raycastList(&handle, &origin, &kRight, 20.0f, &filter, list));
    EXPECT_EQ(3, list->Count());
    // The whole fill counts as one change: three hits raise the version by 1, not by 3.
    EXPECT_EQ(before + 1, version);
    // The same array address shows that a list with enough room is filled in place.
    EXPECT_EQ(items, *reinterpret_cast<Tarnix::Array**>(reinterpret_cast<char*>(list) + 16));
    EXPECT_EQ(boxes[2]->GetInstanceID(), (*list)[0].collider);
    // The slots after the new size aren't cleared when the array is kept.
    EXPECT_EQ(99, reinterpret_cast<HitArray*>(items)->Data()[9].collider);

    // Room for 1: replaced by an array of exactly the count.
    HitList* small = HitList::New(1);
    ASSERT_EQ(5, raycastList(&handle, &kOrigin, &kRight, 20.0f, &filter, small));
    EXPECT_EQ(5, small->Count());
    // Five hits in a list with room for one give a capacity of exactly 5, with no spare room as
    // growth by doubling would leave.
    EXPECT_EQ(5, small->Capacity());
    EXPECT_EQ(boxes[4]->GetInstanceID(), (*small)[4].collider);
}

// Covers two refusals: a null results container raises ArgumentNullException naming the parameter,
// and an instance call without a live target raises NullReferenceException before it writes
// anything.
TEST_F(Physics2DExportTests, NullResultsAndNullTargetsRaise)
{
    const Vector3f from(2.0f, 0.0f, -10.0f), forward(0.0f, 0.0f, 1.0f);
    // A ray of length 1 at y = 50 meets no box. The calls that use it have nothing to store, so
    // the exception has to come from the null container itself and not from a failed write.
    const Vector2f far(-5.0f, 50.0f);
    const std::vector<std::function<void()>> nullResults = {
        [&] { Resolve<RaycastArrayCall>(kRaycastArray)(&handle, &far, &kRight, 1.0f, &filter, nullptr); },
        [&] { Resolve<RaycastListCall>(kRaycastList)(&handle, &far, &kRight, 1.0f, &filter, nullptr); },
        [&] { Resolve<IntersectionArrayCall>(kIntersectionArray)(&handle, &from, &forward, kInf, -1, nullptr); },
        [&] { Resolve<OverlapPointArrayCall>(kOverlapPointArray)(&handle, &far, &filter, nullptr); },
    };
    for (const auto& call : nullResults)
    {
        const std::string raised = RaisedBy(call);
        // Finding the class name at position 0 means the text starts with it, so another exception
        // that merely mentions the name wouldn't pass.
        EXPECT_EQ(0u, raised.find("System.ArgumentNullException")) << raised;
        EXPECT_NE(std::string::npos, raised.find("results")) << raised;
    }

    // Calls 11-30 on a null target and on a destroyed one: NullReferenceException, nothing read.
    Vector2f vector(1.0f, 2.0f);
    float bounds[6] = {};
    // Each entry pairs a label for failure messages with a call that takes only the target, so the
    // loop below can run all of them against any target. The lambdas capture vector and bounds by
    // reference and share them. Where a call takes an object or array argument, that is null too,
    // so the target is what has to be refused.
    const std::vector<std::pair<const char*, std::function<void(Tarnix::Object*)>>> instanceCalls = {
        { "TrelmEngine.Rigidbody2D::get_position_Injected(TrelmEngine.Vector2&)", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.Rigidbody2D::get_position_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "set_position", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.Rigidbody2D::set_position_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "get_rotation", [&](Tarnix::Object* self) { Resolve<FloatGetCall>("TrelmEngine.Rigidbody2D::get_rotation()")(self); } },
        { "set_rotation", [&](Tarnix::Object* self) { Resolve<FloatSetCall>("TrelmEngine.Rigidbody2D::set_rotation(System.Single)")(self, 1.0f); } },
        { "MovePosition", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.Rigidbody2D::MovePosition_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "MoveRotation", [&](Tarnix::Object* self) { Resolve<FloatSetCall>("TrelmEngine.Rigidbody2D::MoveRotation_Angle(System.Single)")(self, 1.0f); } },
        { "get_velocity", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.Rigidbody2D::get_velocity_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "set_velocity", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.Rigidbody2D::set_velocity_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "get_angularVelocity", [&](Tarnix::Object* self) { Resolve<FloatGetCall>("TrelmEngine.Rigidbody2D::get_angularVelocity()")(self); } },
        { "set_angularVelocity", [&](Tarnix::Object* self) { Resolve<FloatSetCall>("TrelmEngine.Rigidbody2D::set_angularVelocity(System.Single)")(self, 1.0f); } },
        { "set_bodyType", [&](Tarnix::Object* self) { Resolve<IntSetCall>("TrelmEngine.Rigidbody2D::set_bodyType(TrelmEngine.RigidbodyType2D)")(self, 1); } },
        { "set_isTrigger", [&](Tarnix::Object* self) { Resolve<BoolSetCall>("TrelmEngine.Collider2D::set_isTrigger(System.Boolean)")(self, 1); } },
        { "get_offset", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.Collider2D::get_offset_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "set_offset", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.Collider2D::set_offset_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "get_bounds", [&](Tarnix::Object* self) { Resolve<BoundsCall>("TrelmEngine.Collider2D::get_bounds_Injected(TrelmEngine.Bounds&)")(self, bounds); } },
        { "set_sharedMaterial", [&](Tarnix::Object* self) { Resolve<ObjectSetCall>("TrelmEngine.Collider2D::set_sharedMaterial(TrelmEngine.PhysicsMaterial2D)")(self, nullptr); } },
        { "EdgeCollider2D::set_points", [&](Tarnix::Object* self) { Resolve<ArraySetCall>("TrelmEngine.EdgeCollider2D::set_points(TrelmEngine.Vector2[])")(self, nullptr); } },
        { "get_size", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.BoxCollider2D::get_size_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "set_size", [&](Tarnix::Object* self) { Resolve<VectorCall>("TrelmEngine.BoxCollider2D::set_size_Injected(TrelmEngine.Vector2&)")(self, &vector); } },
        { "PolygonCollider2D::set_points", [&](Tarnix::Object* self) { Resolve<ArraySetCall>("TrelmEngine.PolygonCollider2D::set_points(TrelmEngine.Vector2[])")(self, nullptr); } },
    };
    // Guards the table against a lost entry: the ten scene and settings signatures at the top plus
    // these twenty make up the thirty calls.
    ASSERT_EQ(20u, instanceCalls.size());
    GameObject& doomed = NewGameObject("Doomed");
    Rigidbody2D* body = static_cast<Rigidbody2D*>(GameObjectUtility::AddComponent(doomed, Rigidbody2D::GetTypeStatic()));
    // The wrapper is taken while the body still exists, because the native pointer can't be used
    // after the destruction. What remains is a non-null script object with no native object behind
    // it.
    Tarnix::Object* destroyed = WrapperOf(body);
    GameObjectUtility::DestroyObjectFully(body);
    // The one destroyed Rigidbody2D wrapper is passed to the collider calls too. They are expected
    // to refuse it for its missing native object.
    for (const auto& [name, call] : instanceCalls)
    {
        // Set again for every entry, so a write by one call can't affect the check of the next.
        vector = Vector2f(1.0f, 2.0f);
        // The init-capture &call = call is needed because C++17 doesn't let a lambda capture a
        // structured binding by name through a plain [&].
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&, &call = call] { call(nullptr); })) << name;
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&, &call = call] { call(destroyed); })) << name;
        // The values 1 and 2 differ from a zeroed vector, so a getter that cleared its output
        // before raising would be noticed.
        EXPECT_EQ(Vector2f(1.0f, 2.0f), vector) << name << ": nothing written";
    }
}

// The single forms report a miss as a zeroed hit or a null reference, while the all-results forms
// report it as an array of length zero. Script code can therefore read the length without a null
// check.
TEST_F(Physics2DExportTests, SingleAndAllResultForms)
{
    RaycastHit2D hit = {};
    Resolve<RaycastCall>(kRaycast)(&handle, &kOrigin, &kRight, kInf, &filter, &hit);
    EXPECT_EQ(boxes[0]->GetInstanceID(), hit.collider);
    EXPECT_FLOAT_EQ(4.75f, hit.fraction) << "an infinite ray's fraction is its distance";
    // The segment drops from y = 5 to y = 0 at x = 10, well past box 4, which ends at 4.25. The
    // variable hit still holds the raycast's result, so the zeros below show that a miss
    // overwrites the caller's record.
    const Vector2f lineEnd(10.0f, 0.0f), lineStart(10.0f, 5.0f);
    Resolve<LinecastCall>(kLinecast)(&handle, &lineStart, &lineEnd, &filter, &hit);
    EXPECT_EQ(0, hit.collider) << "nothing there: a hit of zeros";
    EXPECT_EQ(0.0f, hit.point.x);

    const Vector2f empty(0.0f, 30.0f), onThree(3.0f, 0.0f);
    EXPECT_EQ(nullptr, Resolve<OverlapPointCall>(kOverlapPoint)(&handle, &empty, &filter));
    // The call returns the collider's script wrapper, which is unwrapped here to compare it with
    // the native box.
    EXPECT_EQ(boxes[3], Scripting::GetNativePtrFromScriptWrapper(Resolve<OverlapPointCall>(kOverlapPoint)(&handle, &onThree, &filter)));

    const Vector3f from(0.0f, 30.0f, -10.0f), forward(0.0f, 0.0f, 1.0f);
    Tarnix::Array* none = Resolve<IntersectionAllCall>(kIntersectionAll)(&handle, &from, &forward, kInf, -1);
    ASSERT_NE(nullptr, none) << "an empty array, not null";
    EXPECT_EQ(0, none->GetLength());
    // Start and direction both have equal x and z, so the ray crosses depth i exactly at x = i,
    // the centre of box i. The direction has length √2: it isn't normalised before the call.
    const Vector3f slanted(-1.0f, 0.0f, -1.0f), along(1.0f, 0.0f, 1.0f);
    Tarnix::Array* all = Resolve<IntersectionAllCall>(kIntersectionAll)(&handle, &slanted, &along, kInf, -1);
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(5, all->GetLength()) << "each box at its own depth i meets the ray at x = i";
    // The static_cast is unchecked and relies on the result's elements being RaycastHit2D records.
    EXPECT_EQ(boxes[0]->GetInstanceID(), static_cast<HitArray*>(all)->Data()[0].collider);
    EXPECT_EQ(boxes[4]->GetInstanceID(), static_cast<HitArray*>(all)->Data()[4].collider);

    const Vector2f centre(1.5f, 0.0f);
    // A radius of 0.8 around x = 1.5 covers 0.7 to 2.3. That overlaps box 1 (0.75 to 1.25) and box
    // 2 (1.75 to 2.25), while box 0 ends at 0.25 and box 3 begins at 2.75.
    Tarnix::Array* circle = Resolve<OverlapCircleAllCall>(kOverlapCircleAll)(&handle, &centre, 0.8f, &filter);
    ASSERT_NE(nullptr, circle);
    ASSERT_EQ(2, circle->GetLength());
    EXPECT_EQ(boxes[1], NativeAt(circle, 0));

    // Both values are tried, so a getter that returned a constant would fail one of the two
    // checks.
    settings->m_QueriesHitTriggers = false;
    EXPECT_EQ(0, Resolve<HitTriggersCall>(kHitTriggers)());
    settings->m_QueriesHitTriggers = true;
    EXPECT_EQ(1, Resolve<HitTriggersCall>(kHitTriggers)());
}

// Most values are written through one internal call and read back through its partner; the others
// are checked on the native object. No simulation step runs in between, so the setters have to
// take effect at once.
TEST_F(Physics2DExportTests, InstanceCallsReachTheBodyAndTheColliders)
{
    BoxCollider2D& box = *boxes[0];
    Tarnix::Object* self = WrapperOf(&box);
    Vector2f size(2.0f, 3.0f);
    Resolve<VectorCall>("TrelmEngine.BoxCollider2D::set_size_Injected(TrelmEngine.Vector2&)")(self, &size);
    Vector2f read;
    Resolve<VectorCall>("TrelmEngine.BoxCollider2D::get_size_Injected(TrelmEngine.Vector2&)")(self, &read);
    EXPECT_EQ(size, read);
    Vector2f offset(0.5f, 0.0f);
    Resolve<VectorCall>("TrelmEngine.Collider2D::set_offset_Injected(TrelmEngine.Vector2&)")(self, &offset);
    Resolve<VectorCall>("TrelmEngine.Collider2D::get_offset_Injected(TrelmEngine.Vector2&)")(self, &read);
    EXPECT_EQ(offset, read);
    float bounds[6];
    Resolve<BoundsCall>("TrelmEngine.Collider2D::get_bounds_Injected(TrelmEngine.Bounds&)")(self, bounds);
    // The box stands at x = 0, so the 0.5 offset alone gives the centre. The extent is half the
    // new width of 2, with 0.02 allowed for the skin.
    EXPECT_NEAR(0.5f, bounds[0], 1e-4f) << "centre x";
    EXPECT_NEAR(1.0f, bounds[3], 0.02f) << "extent x (with the skin)";
    Resolve<BoolSetCall>("TrelmEngine.Collider2D::set_isTrigger(System.Boolean)")(self, 7);
    EXPECT_TRUE(box.GetIsTrigger()) << "any non-zero byte is true";
    // Null is a valid value for the material and leaves material ID 0, in contrast to a null
    // target, which raises.
    Resolve<ObjectSetCall>("TrelmEngine.Collider2D::set_sharedMaterial(TrelmEngine.PhysicsMaterial2D)")(self, nullptr);
    EXPECT_EQ(0, box.GetMaterialID());

    GameObject& outline = NewGameObject("Outline");
    PolygonCollider2D& polygon = *static_cast<PolygonCollider2D*>(GameObjectUtility::AddComponent(outline, PolygonCollider2D::GetTypeStatic()));
    // The fixture count is taken before the call and compared after it, which shows that a null
    // array neither raises nor rebuilds the shape.
    const size_t corners = polygon.GetFixtures().size();
    Resolve<ArraySetCall>("TrelmEngine.PolygonCollider2D::set_points(TrelmEngine.Vector2[])")(WrapperOf(&polygon), nullptr);
    EXPECT_EQ(corners, polygon.GetFixtures().size()) << "a null array leaves the polygon as it was";
    EdgeCollider2D& edge = *static_cast<EdgeCollider2D*>(GameObjectUtility::AddComponent(outline, EdgeCollider2D::GetTypeStatic()));
    auto* points = Tarnix::ArrayOf<TrelmEngine::Vector2>::New(3);
    points->Data()[0] = { 0.0f, 0.0f };
    points->Data()[1] = { 1.0f, 0.0f };
    points->Data()[2] = { 1.0f, 1.0f };
    Resolve<ArraySetCall>("TrelmEngine.EdgeCollider2D::set_points(TrelmEngine.Vector2[])")(WrapperOf(&edge), points);
    ASSERT_EQ(3u, edge.GetPoints().size());
    // The last point is the one compared, and both its coordinates are non-zero, so a copy that
    // stopped early would show.
    EXPECT_EQ(Vector2f(1.0f, 1.0f), edge.GetPoints()[2]);

    GameObject& mover = NewGameObject("Mover");
    Rigidbody2D& body = *static_cast<Rigidbody2D*>(GameObjectUtility::AddComponent(mover, Rigidbody2D::GetTypeStatic()));
    Tarnix::Object* bodySelf = WrapperOf(&body);
    Vector2f velocity(3.0f, -1.0f);
    Resolve<VectorCall>("TrelmEngine.Rigidbody2D::set_velocity_Injected(TrelmEngine.Vector2&)")(bodySelf, &velocity);
    Resolve<VectorCall>("TrelmEngine.Rigidbody2D::get_velocity_Injected(TrelmEngine.Vector2&)")(bodySelf, &read);
    EXPECT_EQ(velocity, read);
    Resolve<FloatSetCall>("TrelmEngine.Rigidbody2D::set_angularVelocity(System.Single)")(bodySelf, 90.0f);
    EXPECT_NEAR(90.0f, Resolve<FloatGetCall>("TrelmEngine.Rigidbody2D::get_angularVelocity()")(bodySelf), 1e-3f);
    Vector2f position(4.0f, 5.0f);
    Resolve<VectorCall>("TrelmEngine.Rigidbody2D::set_position_Injected(TrelmEngine.Vector2&)")(bodySelf, &position);
    Resolve<VectorCall>("TrelmEngine.Rigidbody2D::get_position_Injected(TrelmEngine.Vector2&)")(bodySelf, &read);
    // The position reads back exactly, straight after the set and without a step.
    EXPECT_EQ(position, read);
    Resolve<FloatSetCall>("TrelmEngine.Rigidbody2D::set_rotation(System.Single)")(bodySelf, 30.0f);
    EXPECT_NEAR(30.0f, Resolve<FloatGetCall>("TrelmEngine.Rigidbody2D::get_rotation()")(bodySelf), 1e-3f);
    // The enum parameter of the signature crosses as its int32 value.
    Resolve<IntSetCall>("TrelmEngine.Rigidbody2D::set_bodyType(TrelmEngine.RigidbodyType2D)")(bodySelf, Rigidbody2D::kKinematic);
    EXPECT_EQ(Rigidbody2D::kKinematic, body.GetBodyType());
}

// Builds a contact record by hand and converts it from both sides. The IDs 10, 20 and 11 belong to
// no objects made here: the conversion carries IDs and doesn't need them to resolve.
TEST_F(Physics2DExportTests, ACollisionSnapshotBecomesTheReceiversCollision2D)
{
    ContactPairRecord snapshot;
    // Zeroes the whole record first, so the fields not set below have known values. It has to come
    // before the assignments. The cast to void* keeps compilers from warning about a memset on a
    // class type.
    std::memset(static_cast<void*>(&snapshot), 0, sizeof(snapshot));
    snapshot.key = { 10, 20 };
    // The low collider, 10, has body 11, and the high collider, 20, has none. The difference lets
    // the checks tell which side's body ended up in which field.
    snapshot.rigidbodyLow = 11;
    snapshot.rigidbodyHigh = 0;
    snapshot.enabled = true;
    // Two entries with 2 and 1 points flatten to three contacts: entry 0 gives contacts 0 and 1,
    // and entry 1 gives contact 2. Each value below sits in a different slot, so a wrong index
    // shows up as a zero.
    snapshot.entryCount = 2;
    snapshot.entries[0].pointCount = 2;
    snapshot.entries[0].normal = Vector2f(0.0f, 1.0f);
    snapshot.entries[0].points[1] = Vector2f(3.0f, 4.0f);
    snapshot.entries[0].relativeVelocities[0] = Vector2f(1.0f, -2.0f);
    snapshot.entries[0].normalImpulses[1] = 0.5f;
    snapshot.entries[1].pointCount = 1;
    snapshot.entries[1].separations[0] = -0.01f;

    IPhysics2D& physics = *GetIPhysics2D();
    // The receiver decides the point of view. As the low collider it gets the stored normal and
    // velocity unchanged.
    snapshot.receiver = 10;
    auto* fromLow = static_cast<TrelmEngine::Collision2D*>(physics.CreateCollision2D(&snapshot));
    ASSERT_NE(nullptr, fromLow);
    EXPECT_EQ(20, fromLow->m_Collider) << "the partner";
    EXPECT_EQ(10, fromLow->m_OtherCollider) << "the receiver";
    EXPECT_EQ(0, fromLow->m_Rigidbody);
    EXPECT_EQ(11, fromLow->m_OtherRigidbody);
    // The collision's velocity comes from the first point of the first entry, (1, -2).
    EXPECT_EQ(1.0f, fromLow->m_RelativeVelocity.x);
    EXPECT_EQ(1, fromLow->m_Enabled);
    EXPECT_EQ(3, fromLow->m_ContactCount);
    // Without reuse the contacts go into an array made for this message and sized to the count;
    // the other array field stays null.
    EXPECT_EQ(nullptr, fromLow->m_ReusedContacts);
    ASSERT_NE(nullptr, fromLow->m_LegacyContacts);
    ASSERT_EQ(3, fromLow->m_LegacyContacts->GetLength());
    const auto* points = static_cast<Tarnix::ArrayOf<TrelmEngine::ContactPoint2D>*>(fromLow->m_LegacyContacts)->Data();
    EXPECT_EQ(3.0f, points[1].m_Point.x);
    // The normal is stored once per entry, and contact 0 takes it from entry 0.
    EXPECT_EQ(1.0f, points[0].m_Normal.y);
    EXPECT_EQ(0.5f, points[1].m_NormalImpulse);
    EXPECT_EQ(-0.01f, points[2].m_Separation);
    EXPECT_EQ(20, points[2].m_Collider);

    // Seen from the high collider: turned round.
    snapshot.receiver = 20;
    auto* fromHigh = static_cast<TrelmEngine::Collision2D*>(physics.CreateCollision2D(&snapshot));
    EXPECT_EQ(10, fromHigh->m_Collider);
    EXPECT_EQ(11, fromHigh->m_Rigidbody);
    // For the high collider the partner and receiver swap, and both the relative velocity and the
    // normal change sign: 1 becomes -1 in each.
    EXPECT_EQ(-1.0f, fromHigh->m_RelativeVelocity.x);
    EXPECT_EQ(-1.0f, static_cast<Tarnix::ArrayOf<TrelmEngine::ContactPoint2D>*>(fromHigh->m_LegacyContacts)->Data()[0].m_Normal.y);

    // Reused: one object and one array of 128 for every message.
    settings->m_ReuseCollisionCallbacks = true;
    auto* reused = static_cast<TrelmEngine::Collision2D*>(physics.CreateCollision2D(&snapshot));
    EXPECT_EQ(reused, physics.CreateCollision2D(&snapshot));
    ASSERT_NE(nullptr, reused->m_ReusedContacts);
    EXPECT_EQ(nullptr, reused->m_LegacyContacts);
    // The shared array keeps its length of 128 whatever the message holds, so m_ContactCount tells
    // how many elements belong to it, here the first three.
    EXPECT_EQ(128, reused->m_ReusedContacts->GetLength());
    EXPECT_EQ(3, reused->m_ContactCount);
    // Releasing drops the kept object and array. The second release below is needed because the
    // call in between makes them again.
    manager->ReleaseScriptObjects();
    EXPECT_NE(nullptr, physics.CreateCollision2D(&snapshot)) << "made again after the release";
    manager->ReleaseScriptObjects();
}

// A step's messages reach a behaviour script: the Collision2D seen from its collider and the
// other collider of a trigger.
TEST_F(Physics2DExportTests, ScriptsReceiveTheCollisionAndTheOtherCollider)
{
    // The script records into static lists that outlive a test, so they have to be emptied before
    // the step for the counts of one to hold.
    Physics2DTest::ContactScript::s_Collisions.clear();
    Physics2DTest::ContactScript::s_Triggers.clear();
    BoxCollider2D& ground = Box("Ground", Vector3f(0.0f, 50.0f, 0.0f));
    // A height of 1 centred on y = 50 puts the ground's top at 50.5. The scene is far above the
    // row of boxes, so they add no contacts.
    ground.SetSize(Vector2f(10.0f, 1.0f));
    BoxCollider2D& zone = Box("Zone", Vector3f(0.0f, 51.0f, 0.0f));
    zone.SetIsTrigger(true);
    GameObject& falling = NewGameObject("Falling");
    // The object is placed before its body and collider are added, so both are created there. It
    // begins at the centre of the trigger zone and touching the ground, which is why a single step
    // delivers both messages.
    falling.GetTransformPtr()->SetPosition(Vector3f(0.0f, 51.0f, 0.0f));
    GameObjectUtility::AddComponent(falling, Rigidbody2D::GetTypeStatic());
    BoxCollider2D& box = *static_cast<BoxCollider2D*>(GameObjectUtility::AddComponent(falling, BoxCollider2D::GetTypeStatic()));
    ASSERT_NE(nullptr, AddComponentWithScriptType(falling, Scripting::GetClassTypeObject(Physics2DTest::ContactScript::StaticClass())));

    ASSERT_TRUE(manager->Simulate(manager->GetPhysicsScene(handle), time->GetFixedDeltaTime()));
    // Exactly one trigger and one collision message are expected, so a message sent twice in the
    // step would fail here.
    ASSERT_EQ(1u, Physics2DTest::ContactScript::s_Triggers.size());
    EXPECT_EQ(zone.GetInstanceID(), Physics2DTest::ContactScript::s_Triggers[0]);
    ASSERT_EQ(1u, Physics2DTest::ContactScript::s_Collisions.size());
    const auto& received = Physics2DTest::ContactScript::s_Collisions[0];
    EXPECT_EQ(ground.GetInstanceID(), received.collider) << "the partner";
    EXPECT_EQ(box.GetInstanceID(), received.otherCollider) << "the receiver";
    // The box rests on a flat edge, which gives two contact points for the one pair.
    EXPECT_EQ(2, received.contactCount);
    EXPECT_NEAR(1.0f, received.normalY, 1e-5f) << "from the ground towards the box";
}

// A touch as the widget kit will find its widget: the camera's ray through the touch point, the
// first 2-D collider along it at its own depth, and the game object that owns the hit.
TEST_F(Physics2DExportTests, ACameraRayFindsTheTouchedBox)
{
    GameObject& button = NewGameObject("Button");
    button.GetTransformPtr()->SetPosition(Vector3f(0.0f, 3.0f, 1.0f));
    BoxCollider2D& widget = *static_cast<BoxCollider2D*>(GameObjectUtility::AddComponent(button, BoxCollider2D::GetTypeStatic()));
    // With a size of 2 by 1 around (0, 3) the widget spans x -1 to 1 and y 2.5 to 3.5, so the
    // touch at (0.6, 3.2) falls inside. Layer 5 corresponds to the mask 1 << 5, which is 32.
    widget.SetSize(Vector2f(2.0f, 1.0f));
    button.SetLayer(5);

    IPhysics2D& physics = *GetIPhysics2D();
    // A camera at z -10 looking along +z through the touch at (0.6, 3.2).
    const Vector3f eye(0.0f, 0.0f, -10.0f);
    const Vector3f toTouch = Vector3f(0.6f, 3.2f, 1.0f) - eye;
    // The direction is divided by its length, so hit.distance comes out in world units. Here that
    // is the length of (0.6, 3.2, 11), about 11.47.
    const Ray ray(eye, toTouch / Magnitude(toTouch));
    RaycastHit2D hit = {};
    ASSERT_TRUE(physics.GetRayIntersection(handle, ray.origin, ray.direction, 1 << 5, &hit, kInf));
    EXPECT_EQ(widget.GetInstanceID(), hit.collider);
    EXPECT_NEAR(0.6f, hit.point.x, 1e-4f);
    EXPECT_NEAR(3.2f, hit.point.y, 1e-4f);
    EXPECT_NEAR(Magnitude(toTouch), hit.distance, 1e-3f);
    // With no body above the collider, the hit belongs to the collider's own game object.
    EXPECT_EQ(&button, physics.GetHitGameObject(hit));
    // The inverted mask admits every layer but 5. The row isn't hit either: at depth 0 the ray is
    // already at y = 2.9, far above the boxes' tops at 0.25.
    EXPECT_FALSE(physics.GetRayIntersection(handle, ray.origin, ray.direction, ~(1 << 5), &hit, kInf)) << "outside the event mask";

    // A body above the widget owns the hit.
    GameObject& panel = NewGameObject("Panel");
    GameObjectUtility::AddComponent(panel, Rigidbody2D::GetTypeStatic());
    // Keeping the world position leaves the button at (0, 3, 1), so the same ray still meets it
    // and only the owner of the hit changes.
    button.GetTransformPtr()->SetParent(panel.GetTransformPtr(), Transform::kWorldPositionStays);
    ASSERT_TRUE(physics.GetRayIntersection(handle, ray.origin, ray.direction, 1 << 5, &hit, kInf));
    EXPECT_EQ(&panel, physics.GetHitGameObject(hit));
    RaycastHit2D missing = {};
    // An ID that names no object gives a null game object, so callers have to check the result.
    missing.collider = 123456;
    EXPECT_EQ(nullptr, physics.GetHitGameObject(missing));
}
