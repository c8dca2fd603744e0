// Raycasting: the order of hits over a table of pairs, the registry, the 2-D and 3-D physics
// raycasters over real colliders (nearest first, the 2-D one's reused buffer) and the query
// cache without 3-D physics.
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Engine/UI/CanvasUITestScripts.h"
#include "Scripts/Engine/UI/EventTestFixture.h"
#include "Scripts/Engine/UI/PhysicsRaycasters.h"
#include "Scripts/Engine/UI/RaycastOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ListedRaycaster;

// Fixture for the raycasting tests. Its helpers build a camera with a raycaster, flat boxes under
// the pointer and hand-made hits, and turn a result list into a string of names so that content
// and order are checked in one comparison.
class RaycastTests : public CanvasUITest::EventTestFixture
{
protected:
    // A camera at z = -10 looking along +z with the raycaster beside it, seeing 16 x 16 units
    // around the origin on the 240 x 160 screen.
    template<class R>
    R* CameraRaycaster(const char* name, float depth)
    {
        // Camera and Transform come with the object, so the raycaster added at the end finds its
        // camera in place.
        GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
        gameObjects.push_back(object.GetInstanceID());
        auto* wrapper = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
        TE::Camera* camera = wrapper->GetComponent<TE::Camera>();
        camera->SetOrthographic(true);
        // Orthographic size is half the view's height: 8 gives 16 units over 160 pixels, or 10
        // pixels a unit, and pixel (120, 80) looks straight at the origin.
        camera->SetOrthographicSize(8.0f);
        // The depth is a parameter because raycasters on different cameras are ordered by it.
        camera->SetDepth(depth);
        wrapper->GetTransform()->SetPosition({0.0f, 0.0f, -10.0f});
        return wrapper->AddComponent<R>();
    }
    // A 4 x 4 box centred on the camera's axis, so each one made here covers x and y from -2 to 2
    // and lies under a pointer at the screen's centre. Boxes at different z differ only in their
    // distance.
    TE::GameObject* Box(const char* name, float z)
    {
        TE::GameObject* object = NewWrapped(name);
        object->GetTransform()->SetPosition({0.0f, 0.0f, z});
        object->AddComponent<TE::BoxCollider2D>()->SetSize({4.0f, 4.0f});
        return object;
    }
    static RaycastResult Hit(EventRaycaster* raycaster, float distance = 0.0f, float index = 0.0f)
    {
        // Value initialisation zeroes the keys a case doesn't set, so they tie. The game object
        // stays null: these hits are for comparison and would fail IsValid.
        RaycastResult hit{};
        hit.module = raycaster;
        hit.distance = distance;
        hit.index = index;
        return hit;
    }
    std::string Names(RaycastResults* results)
    {
        std::string names;
        // Joins with single spaces and none in front, so an empty list gives an empty string and
        // two hits give "front back".
        for (int32_t i = 0; i < results->Count(); ++i)
            names += (names.empty() ? "" : " ") + Tarnix::Utf8Of((*results)[i].m_GameObject->GetName());
        return names;
    }
};

TEST_F(RaycastTests, ComparisonOrdersPairsFrontmostFirst)
{
    auto* one = NewWrapped("one")->AddComponent<ListedRaycaster>();
    auto* other = NewWrapped("other")->AddComponent<ListedRaycaster>();
    auto* nested = NewWrapped("nested")->AddComponent<ListedRaycaster>();
    // Gives nested and one a common root, the condition for comparing depths; third stays under a
    // root of its own.
    nested->GetTransform()->SetParent(one->GetTransform(), false);
    auto* third = NewWrapped("third")->AddComponent<ListedRaycaster>();
    // Three raycasters tie at priority 1, which lets the later keys decide between them. Only
    // other, at 5, can win on priority.
    one->sortOrder = 1;
    nested->sortOrder = 1;
    third->sortOrder = 1;
    other->sortOrder = 5;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        RaycastResult a;
        RaycastResult b;
        int32_t expected;
    };
    // Takes the hit by value and returns the changed copy, so a row can set one more key without a
    // named variable.
    auto with = [](RaycastResult hit, auto change) {
        change(hit);
        return hit;
    };
    // Expected is the sign for (a, b): 1 means b is in front. In the first row b's raycaster has
    // priority 5 against 1, so b wins although it is at distance 9 and a at 1. Rows that test a
    // key above distance give the expected winner the larger distance, so a comparison that
    // skipped that key would fail.
    const Case cases[] = {
        {"another raycaster's higher sort priority wins over distance", Hit(one, 1), Hit(other, 9), 1},
        {"one raycaster: no priorities, the nearer first", Hit(one, 1), Hit(one, 9), -1},
        {"higher sorting order first", with(Hit(one, 1), [](RaycastResult& h) { h.sortingOrder = 0; }),
         with(Hit(one, 9), [](RaycastResult& h) { h.sortingOrder = 2; }), 1},
        {"deeper first under one root", with(Hit(one, 1), [](RaycastResult& h) { h.depth = 1; }),
         with(Hit(nested, 9), [](RaycastResult& h) { h.depth = 4; }), 1},
        {"depth ignored across roots: distance", with(Hit(one, 1), [](RaycastResult& h) { h.depth = 1; }),
         with(Hit(third, 9), [](RaycastResult& h) { h.depth = 4; }), -1},
        {"not-a-number distance first", Hit(one, 3), Hit(one, nan), 1},
        {"equal distances: the lower index", Hit(one, 2, 4), Hit(one, 2, 1), 1},
        {"both not-a-number: the index", Hit(one, nan, 0), Hit(one, nan, 1), -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, RaycastComparison(c.a, c.b)) << c.what;
        // Swapping the arguments must flip the sign; a comparison that treated its two sides
        // differently would pass one check and fail the other.
        EXPECT_EQ(-c.expected, RaycastComparison(c.b, c.a)) << c.what << " (swapped)";
    }
}

TEST_F(RaycastTests, CamerasOfDifferentDepthsOrderTheirRaycasters)
{
    auto* low = CameraRaycaster<Physics2DRaycaster>("low", 0.0f);
    auto* high = CameraRaycaster<Physics2DRaycaster>("high", 2.0f);
    // The camera of depth 2 goes in front of the one of depth 0, although its hit is farther away
    // (9 against 1).
    EXPECT_EQ(1, RaycastComparison(Hit(low, 1), Hit(high, 9)));
    EXPECT_EQ(2, high->GetDepth());
}

TEST_F(RaycastTests, RegistryHoldsEnabledRaycastersOnce)
{
    auto* raycaster = NewWrapped("r")->AddComponent<ListedRaycaster>();
    auto* list = RaycasterRegistry::GetRaycasters();
    // Nothing has registered the raycaster by hand at this point: adding the enabled component was
    // enough.
    EXPECT_TRUE(list->Contains(raycaster));
    // A second registration must leave one entry. The loop counts entries, since Contains would
    // also be true for a duplicate.
    RaycasterRegistry::AddRaycaster(raycaster);
    int32_t count = 0;
    for (int32_t i = 0; i < list->Count(); ++i)
        count += (*list)[i] == raycaster ? 1 : 0;
    EXPECT_EQ(1, count);
    // Disabling the component takes it off the same list object fetched earlier, so the list is
    // live and not a snapshot.
    raycaster->SetEnabled(false);
    EXPECT_FALSE(list->Contains(raycaster));
}

TEST_F(RaycastTests, Physics2DRaycasterFindsOverlappingBoxesNearestFirst)
{
    auto* raycaster = CameraRaycaster<Physics2DRaycaster>("camera", 0.0f);
    // The farther box is made first, so creation order can't pass for distance order.
    Box("back", 1.0f);
    Box("front", 0.0f);
    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    data->position = {120.0f, 80.0f};
    RaycastResults* results = RaycastResults::New();
    raycaster->Raycast(data, results);
    ASSERT_EQ("front back", Names(results));
    // The camera is at z = -10 and the front box at z = 0, which makes the distance 10.
    EXPECT_FLOAT_EQ(10.0f, (*results)[0].distance);
    EXPECT_EQ(0.0f, (*results)[0].index);
    // The index follows the position in the result list: 0 for the nearest hit, then 1.
    EXPECT_EQ(1.0f, (*results)[1].index);
    EXPECT_EQ(0, (*results)[0].sortingLayer);
    EXPECT_EQ(raycaster, (*results)[0].module);

    // With a limit set, the raycaster queries into an array of that length. Two boxes leave the
    // third slot unfilled, and it must not turn into a result.
    raycaster->SetMaxHitCount(3);
    // The list is emptied before each further run, so each check sees the hits of one run.
    results->Clear();
    raycaster->Raycast(data, results);
    EXPECT_EQ("front back", Names(results)) << "two hits of a buffer of three";
    auto* buffer = raycaster->m_Hits2D;
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(3, buffer->GetLength());
    results->Clear();
    raycaster->Raycast(data, results);
    EXPECT_EQ(buffer, raycaster->m_Hits2D) << "the buffer is reused";
    // A limit of 1 has to keep the nearer box.
    raycaster->SetMaxHitCount(1);
    results->Clear();
    raycaster->Raycast(data, results);
    EXPECT_EQ("front", Names(results));

    // The screen is 240 pixels wide, so x = 500 is outside the camera's view.
    data->position = {500.0f, 80.0f};
    results->Clear();
    raycaster->Raycast(data, results);
    EXPECT_EQ(0, results->Count()) << "off the camera's pixels";
}

// The 3-D raycaster over the engine's physics: real box colliders under the pointer, nearest
// first, at their distances along the camera's ray.
TEST_F(RaycastTests, PhysicsRaycasterFindsRealBoxCollidersNearestFirst)
{
    // Here the boxes have a thickness of 1, and distances are measured to the face the ray enters,
    // not to the object's position.
    auto* raycaster = CameraRaycaster<PhysicsRaycaster>("camera", 0.0f);
    for (const auto& [name, z] : {std::pair<const char*, float>{"back", 2.0f}, {"front", 0.0f}})
    {
        TE::GameObject* object = NewWrapped(name);
        object->GetTransform()->SetPosition({0.0f, 0.0f, z});
        object->AddComponent<TE::BoxCollider>()->SetSize({4.0f, 4.0f, 1.0f});
    }
    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    data->position = {120.0f, 80.0f};
    RaycastResults* results = RaycastResults::New();
    raycaster->Raycast(data, results);
    ASSERT_EQ("front back", Names(results));
    // Along the ray from the near plane (0.3 before the camera's 10): each box's front face.
    EXPECT_NEAR(9.5f - 0.3f, (*results)[0].distance, 1e-4f);
    // The back box is centred at z = 2 and its front face is at 1.5; that is 11.5 from the camera
    // and 11.2 from the near plane.
    EXPECT_NEAR(11.5f - 0.3f, (*results)[1].distance, 1e-4f);
    EXPECT_EQ(raycaster, (*results)[0].module);
    // Pixel 10 is 110 pixels left of the centre, or 11 units at 10 pixels a unit, well past the
    // boxes' edge at -2.
    data->position = {10.0f, 80.0f};
    results->Clear();
    raycaster->Raycast(data, results);
    EXPECT_EQ(0, results->Count()) << "beside the boxes";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RaycastTests, EventSystemRaycastsThroughEveryRaycasterInOrder)
{
    StartSystem();
    auto* physics = CameraRaycaster<Physics2DRaycaster>("camera", 0.0f);
    (void)physics;
    Box("box", 0.0f);
    Hits({NewWrapped("listed")});
    // This raycaster is the fixture's own, which reports the listed object; the physics one is the
    // local above. The raised priority puts its hit first whatever the distances are.
    raycaster->sortOrder = 1;
    UIPointerEventData* data = UIPointerEventData::New(system);
    data->position = {120.0f, 80.0f};
    RaycastResults* results = RaycastResults::New();
    // Both raycasters add to the one list, which is sorted across them.
    system->RaycastAll(data, results);
    EXPECT_EQ("listed box", Names(results)) << "the listed raycaster's priority is above the physics one's";
}

TEST_F(RaycastTests, CacheWithout3DPhysicsLeavesItsQueriesNull)
{
    PhysicsRaycastCache* shared = PhysicsRaycastCache::Instance();
    EXPECT_EQ(shared, PhysicsRaycastCache::Instance());
    EXPECT_NE(nullptr, shared->ray2DAllHits());
    EXPECT_NE(nullptr, shared->ray3DAllHits()) << "this build registers the 3-D physics image";

    // Builds a separate cache with the 3-D queries switched off and the 2-D ones on, leaving the
    // shared instance as it was.
    PhysicsRaycastCache* without3D = PhysicsRaycastCache::Bound(false, true);
    EXPECT_EQ(nullptr, without3D->ray3DFirstHit());
    EXPECT_EQ(nullptr, without3D->ray3DAllHits());
    EXPECT_EQ(nullptr, without3D->ray3DHitsIntoBuffer());
    EXPECT_NE(nullptr, without3D->ray2DFirstHit());
    EXPECT_NE(nullptr, without3D->ray2DHitsIntoBuffer());

    auto* raycaster = CameraRaycaster<PhysicsRaycaster>("camera", 0.0f);
    // Swaps the shared cache for the one without 3-D queries during a single raycast. It is put
    // back before the checks, so later tests get the full cache again.
    Tarnix::Collector::StoreReference(&PhysicsRaycastCache::s_Instance, without3D);
    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    data->position = {120.0f, 80.0f};
    RaycastResults* results = RaycastResults::New();
    raycaster->Raycast(data, results);
    Tarnix::Collector::StoreReference(&PhysicsRaycastCache::s_Instance, shared);
    // With null queries the raycaster must give no hits and log no error, even with the pointer
    // inside the camera's view.
    EXPECT_EQ(0, results->Count());
    EXPECT_TRUE(Errors().empty());
}
} // namespace
