// The graphic raycaster over real canvases: the pointer's display and viewport, overlay hits
// (distance 0, deepest first, physics never asked), what the graphic test skips, physics
// blocking on a world canvas through a fake query cache (with both kinds the nearer hit blocks),
// and filters that destroy graphics while the raycast runs; then the canvas scaler's modes.
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasScaler.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/GraphicRaycaster.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/PhysicsRaycastCache.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::TestGraphic;

// The fake physics: the first hit's distance of each kind (negative: no hit) and the calls.
float s_Hit3D = -1.0f;
float s_Hit2D = -1.0f;
int s_PhysicsCalls = 0;

PhysicsRaycastCache::Hits3D* Fake3D(TE::Ray, float, int32_t)
{
    ++s_PhysicsCalls;
    auto* hits = PhysicsRaycastCache::Hits3D::New(s_Hit3D < 0.0f ? 0 : 1);
    if (s_Hit3D >= 0.0f)
        hits->Data()[0].m_Distance = s_Hit3D;
    return hits;
}

PhysicsRaycastCache::Hits2D* Fake2D(TE::Ray, float, int32_t)
{
    ++s_PhysicsCalls;
    auto* hits = PhysicsRaycastCache::Hits2D::New(s_Hit2D < 0.0f ? 0 : 1);
    if (s_Hit2D >= 0.0f)
        hits->Data()[0].distance = s_Hit2D;
    return hits;
}

class GraphicRaycasterTests : public CanvasUITest::GraphicFixture
{
protected:
    void SetUp() override
    {
        GraphicFixture::SetUp();
        platform.screenWidth = 240;
        platform.screenHeight = 160;
        m_Queries = PhysicsRaycastCache::s_Instance;
        auto* fake = static_cast<PhysicsRaycastCache*>(PhysicsRaycastCache::StaticClass()->NewObject());
        fake->m_Ray3DAllHits = reinterpret_cast<void*>(&Fake3D);
        fake->m_Ray2DAllHits = reinterpret_cast<void*>(&Fake2D);
        Tarnix::Collector::Store(&PhysicsRaycastCache::s_Instance, fake);
        s_Hit3D = s_Hit2D = -1.0f;
        s_PhysicsCalls = 0;
    }
    void TearDown() override
    {
        Tarnix::Collector::Store(&PhysicsRaycastCache::s_Instance, m_Queries);
        GraphicFixture::TearDown();
    }

    // An overlay canvas over the 240 x 160 screen with its raycaster.
    GraphicRaycaster* OverlayRaycaster()
    {
        TE::Canvas* canvas = NewCanvas();
        static_cast<UI::Canvas*>(canvas->GetNativePointer())->SetStoredRenderMode(0);
        return canvas->GetGameObject()->AddComponent<GraphicRaycaster>();
    }
    // A world canvas seen by an orthographic camera at z = -10 looking along +z over 16 x 16
    // units around the origin, its near plane 1 away (where its rays start); the graphics lie at
    // z = 0, 9 along the rays.
    GraphicRaycaster* WorldRaycaster()
    {
        ::GameObject& cameraObject = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
        gameObjects.push_back(cameraObject.GetInstanceID());
        auto* wrapper = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&cameraObject));
        TE::Camera* camera = wrapper->GetComponent<TE::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(8.0f);
        camera->SetNearClipPlane(1.0f);
        wrapper->GetTransform()->SetPosition({0.0f, 0.0f, -10.0f});
        TE::Canvas* canvas = NewCanvas("World");
        auto* native = static_cast<UI::Canvas*>(canvas->GetNativePointer());
        native->SetStoredRenderMode(2);
        native->SetCamera(static_cast<::Camera*>(camera->GetNativePointer()));
        return canvas->GetGameObject()->AddComponent<GraphicRaycaster>();
    }
    // The frame's canvas steps: screen canvases placed over the screen, then the canvases'
    // update, which numbers the renderers' depths. What the update logs is its own tests' matter
    // (after the built-in font's tests it reports the error shader missing from the resources):
    // the log checked here is the raycasts'.
    void UpdateCanvases()
    {
        UI::GetCanvasManagerPtr()->UpdateCanvasRectTransforms();
        UI::RunCanvasUpdateSecondPart();
        ClearLog();
    }
    static std::string Hits(GraphicRaycaster* raycaster, TE::Vector2 at)
    {
        UIPointerEventData* data = UIPointerEventData::New(nullptr);
        data->position = at;
        RaycastResults* results = RaycastResults::New();
        raycaster->Raycast(data, results);
        std::string names;
        for (int32_t i = 0; i < results->Count(); ++i)
            names += (names.empty() ? "" : " ") + Tarnix::Utf8Of((*results)[i].m_GameObject->GetName());
        return names;
    }
    // A graphic of the size under the canvas, named.
    TestGraphic* Named(TE::Canvas* canvas, const char* name, float width = 10.0f, float height = 20.0f)
    {
        TestGraphic* graphic = NewGraphic(canvas->GetGameObject(), width, height);
        graphic->GetGameObject()->SetName(Tarnix::String::New(name));
        return graphic;
    }
    static TE::Canvas* CanvasOf(GraphicRaycaster* raycaster) { return raycaster->GetCanvas(); }

private:
    PhysicsRaycastCache* m_Queries = nullptr;
};

// The overlay canvas covers the screen with its centre at (120, 80), where the graphics are.
TEST_F(GraphicRaycasterTests, OverlayHitsComeDeepestFirstAtDistanceZeroWithoutPhysics)
{
    GraphicRaycaster* raycaster = OverlayRaycaster();
    raycaster->SetBlockingObjects(RaycastBlocking::All);
    s_Hit3D = s_Hit2D = 0.0f;
    TestGraphic* back = Named(CanvasOf(raycaster), "back");
    TestGraphic* front = Named(CanvasOf(raycaster), "front");
    static_cast<UI::Canvas*>(CanvasOf(raycaster)->GetNativePointer())->SetSortingOrder(7);
    UpdateCanvases();
    ASSERT_GT(front->GetDepth(), back->GetDepth());

    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    data->position = {120.0f, 80.0f};
    RaycastResults* results = RaycastResults::New();
    results->Add(RaycastResult{});
    raycaster->Raycast(data, results);
    ASSERT_EQ(3, results->Count());
    const RaycastResult& hit = (*results)[1];
    EXPECT_EQ(front->GetGameObject(), hit.m_GameObject);
    EXPECT_EQ(back->GetGameObject(), (*results)[2].m_GameObject);
    EXPECT_EQ(raycaster, hit.module);
    EXPECT_EQ(0.0f, hit.distance);
    EXPECT_EQ(1.0f, hit.index) << "the list's count before the append";
    EXPECT_EQ(2.0f, (*results)[2].index);
    EXPECT_EQ(front->GetDepth(), hit.depth);
    EXPECT_EQ(7, hit.sortingOrder);
    EXPECT_EQ(0, hit.sortingLayer);
    EXPECT_EQ((TE::Vector2{120.0f, 80.0f}), hit.screenPosition);
    EXPECT_EQ((TE::Vector3{0.0f, 0.0f, -1.0f}), hit.worldNormal);
    EXPECT_EQ(0, s_PhysicsCalls) << "an overlay never asks physics";
    EXPECT_EQ(7, raycaster->GetSortOrderPriority());
    EXPECT_EQ(nullptr, raycaster->GetRaycastCamera());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GraphicRaycasterTests, PointersOffTheViewportOrItsDisplayHitNothing)
{
    GraphicRaycaster* raycaster = OverlayRaycaster();
    Named(CanvasOf(raycaster), "wide", 400.0f, 400.0f);
    UpdateCanvases();
    for (TE::Vector2 at : {TE::Vector2{-1.0f, 80.0f}, TE::Vector2{241.0f, 80.0f}, TE::Vector2{120.0f, -1.0f}, TE::Vector2{120.0f, 161.0f}})
        EXPECT_EQ("", Hits(raycaster, at)) << at.x << ", " << at.y;
    EXPECT_EQ("wide", Hits(raycaster, {240.0f, 160.0f})) << "the viewport's edges are inside";

    TE::Vector3 pointer{};
    EXPECT_FALSE(GraphicRaycaster::PointerOnDisplay({50.0f, 60.0f, 1.0f}, {5.0f, 5.0f}, 0, nullptr, pointer)) << "another display's pointer";
    EXPECT_TRUE(GraphicRaycaster::PointerOnDisplay({50.0f, 60.0f, 1.0f}, {5.0f, 5.0f}, 1, nullptr, pointer));
    EXPECT_EQ((TE::Vector3{50.0f, 60.0f, 1.0f}), pointer) << "the display-relative position is used";
    EXPECT_TRUE(GraphicRaycaster::PointerOnDisplay({0.0f, 0.0f, 0.0f}, {5.0f, 5.0f}, 1, nullptr, pointer));
    EXPECT_EQ((TE::Vector3{5.0f, 5.0f, 0.0f}), pointer) << "no relative position: the event's, on any display";
}

// Skipped: depth -1 (not yet drawn), raycast target off, a culled renderer, outside its rect, a
// refusing filter, and a graphic facing away unless reversed graphics count.
TEST_F(GraphicRaycasterTests, TheGraphicTestSkipsWhatCannotBeHit)
{
    GraphicRaycaster* raycaster = OverlayRaycaster();
    TE::Canvas* canvas = CanvasOf(raycaster);
    TestGraphic* graphic = Named(canvas, "graphic");
    EXPECT_EQ("", Hits(raycaster, {120.0f, 80.0f})) << "depth -1 before the canvas numbered it";
    UpdateCanvases();
    EXPECT_EQ("graphic", Hits(raycaster, {120.0f, 80.0f}));
    EXPECT_EQ("", Hits(raycaster, {130.0f, 80.0f})) << "outside its 10 x 20 rect";

    graphic->SetRaycastTarget(false);
    EXPECT_EQ("", Hits(raycaster, {120.0f, 80.0f})) << "raycast target off";
    graphic->SetRaycastTarget(true);
    graphic->GetCanvasRenderer()->SetCull(true);
    EXPECT_EQ("", Hits(raycaster, {120.0f, 80.0f})) << "culled";
    graphic->GetCanvasRenderer()->SetCull(false);

    graphic->GetTransform()->SetRotation(TE::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    EXPECT_EQ("", Hits(raycaster, {120.0f, 80.0f})) << "facing away";
    raycaster->SetIgnoreReversedGraphics(false);
    EXPECT_EQ("graphic", Hits(raycaster, {120.0f, 80.0f}));

    Filter(graphic->GetGameObject(), "no", false);
    EXPECT_EQ("", Hits(raycaster, {120.0f, 80.0f})) << "a filter refused";
}

// A world canvas 9 units along the camera's rays: physics geometry nearer than the graphic blocks
// it. With both kinds the nearer hit blocks, so a farther 2-D hit never lets a graphic behind a
// 3-D blocker through; a hit exactly at the graphic's distance blocks too.
TEST_F(GraphicRaycasterTests, PhysicsInFrontBlocksAndWithBothKindsTheNearerHitCounts)
{
    GraphicRaycaster* raycaster = WorldRaycaster();
    TestGraphic* graphic = Named(CanvasOf(raycaster), "graphic", 4.0f, 4.0f);
    UpdateCanvases();
    struct Row
    {
        RaycastBlocking blocking;
        float hit3D, hit2D;
        bool hits;
    };
    const Row kRows[] = {
        {RaycastBlocking::None, 5.0f, 5.0f, true},
        {RaycastBlocking::Blocking3D, 5.0f, -1.0f, false},
        {RaycastBlocking::Blocking3D, 20.0f, 5.0f, true},
        {RaycastBlocking::Blocking3D, 9.0f, -1.0f, false},
        {RaycastBlocking::Blocking2D, -1.0f, 5.0f, false},
        {RaycastBlocking::Blocking2D, 5.0f, 20.0f, true},
        {RaycastBlocking::All, 5.0f, 20.0f, false},
        {RaycastBlocking::All, 20.0f, 5.0f, false},
        {RaycastBlocking::All, 20.0f, 30.0f, true},
        {RaycastBlocking::All, -1.0f, -1.0f, true},
    };
    for (const Row& row : kRows)
    {
        raycaster->SetBlockingObjects(row.blocking);
        s_Hit3D = row.hit3D;
        s_Hit2D = row.hit2D;
        SCOPED_TRACE(testing::Message() << "blocking " << static_cast<int>(row.blocking) << ", 3-D " << row.hit3D << ", 2-D " << row.hit2D);
        EXPECT_EQ(row.hits ? "graphic" : "", Hits(raycaster, {120.0f, 80.0f}));
    }

    raycaster->SetBlockingObjects(RaycastBlocking::None);
    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    data->position = {120.0f, 80.0f};
    RaycastResults* results = RaycastResults::New();
    raycaster->Raycast(data, results);
    ASSERT_EQ(1, results->Count());
    EXPECT_NEAR(9.0f, (*results)[0].distance, 1e-4f);
    EXPECT_NEAR(0.0f, (*results)[0].worldPosition.z, 1e-4f) << "the ray's point at the distance";
    EXPECT_EQ(graphic->GetDepth(), (*results)[0].depth);
    EXPECT_TRUE(Errors().empty());
}

// Filters run script code inside the raycast: one that destroys its own graphic, one that
// destroys a graphic found before it, one that destroys the whole canvas.
TEST_F(GraphicRaycasterTests, FiltersThatDestroyGraphicsMidRaycastLeaveTheRestHit)
{
    for (int way = 0; way < 3; ++way)
    {
        GraphicRaycaster* raycaster = OverlayRaycaster();
        TE::Canvas* canvas = CanvasOf(raycaster);
        TestGraphic* first = Named(canvas, "first");
        TestGraphic* second = Named(canvas, "second");
        UpdateCanvases();
        CanvasUITest::HitFilter* filter = Filter(second->GetGameObject(), "destroyer", true);
        TE::GameObject* victim = way == 0 ? second->GetGameObject() : way == 1 ? first->GetGameObject() : canvas->GetGameObject();
        Tarnix::Collector::Store(&filter->destroy, victim);
        const std::string expected = way == 0 ? "first" : way == 1 ? "second" : "";
        EXPECT_EQ(expected, Hits(raycaster, {120.0f, 80.0f})) << way;
        EXPECT_TRUE(Errors().empty()) << way;
        EXPECT_TRUE(Exceptions().empty()) << way;
    }
}
} // namespace
