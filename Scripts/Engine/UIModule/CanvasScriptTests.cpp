// The canvas script API as canvas UI code uses it, over the UI module's native canvases: the
// members computed on the script side (the will-render relay, the material shorthand, the
// stream forms, the rectangle geometry and layout flips) and the engine answers they pass on.
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/UIScriptingClasses.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace EngineObjectsTest;
namespace TE = TrelmEngine;

namespace
{
// The tolerance is absolute per component, so it suits the small coordinates used here; what
// labels the failing case.
void ExpectClose(TE::Vector2 expected, TE::Vector2 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
}

// Ten times looser than the Vector2 form. Callers spell out the type of a braced expected value,
// which selects the overload.
void ExpectClose(TE::Vector3 expected, TE::Vector3 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// Game.RenderRecorder: the handlers a test subscribes to beforeCanvasRender.
class RenderRecorder : public Tarnix::Object
{
    TARNIX_CLASS(RenderRecorder, Tarnix::Object)
public:
    // Handlers append to the fixture's shared call list. Take() returns that list and empties it,
    // so each check sees just the calls made since the previous one.
    static void First() { Recorded().push_back("first"); }
    static void Second() { Recorded().push_back("second"); }
    // Unsubscribes both handlers from inside the relay.
    static void Leaver()
    {
        // Recorded before the removals, so the list shows the handler ran in the pass during which
        // it unsubscribed.
        Recorded().push_back("leaver");
        // Both statics must be set before the relay runs, because this handler has no other way to
        // reach the delegates it removes.
        TE::Canvas::RemoveBeforeCanvasRender(s_Leaver);
        TE::Canvas::RemoveBeforeCanvasRender(s_Second);
    }

    // Builds a new delegate over the named static method on each call. A test that wants to
    // unsubscribe later keeps the returned pointer.
    static TE::Canvas::CanvasRenderHandler* Handler(const char* name)
    {
        // A function-local static, so the class is registered once, on the first call, and later
        // calls reuse it. A new handler needs its own Method entry here or FindOwnMethod cannot
        // look it up by name.
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<RenderRecorder>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "RenderRecorder")
                                                  .Method("First", &RenderRecorder::First)
                                                  .Method("Second", &RenderRecorder::Second)
                                                  .Method("Leaver", &RenderRecorder::Leaver)
                                                  .Get();
        // The target is null because the handlers are static; the 0 asks for the overload without
        // parameters.
        return static_cast<TE::Canvas::CanvasRenderHandler*>(
            Tarnix::Delegate::Create(TE::Canvas::CanvasRenderHandler::StaticClass(), nullptr, s_Class->FindOwnMethod(name, 0)));
    }

    // Static because Leaver has no instance to read them from; the test fills them before it
    // subscribes.
    static inline TE::Canvas::CanvasRenderHandler* s_Leaver = nullptr;
    static inline TE::Canvas::CanvasRenderHandler* s_Second = nullptr;
};

// The helpers build native objects and return their script wrappers. Tests then call the script
// API and go through m_CachedPtr when they need the native side.
struct CanvasScriptTests : Fixture
{
    void TearDown() override
    {
        // The subscriber list is static and outlives a test. Without this reset, handlers left by
        // a test that stopped early would run in the relay calls of later ones.
        TE::Canvas::s_BeforeCanvasRender = nullptr;
        Fixture::TearDown();
    }

    // Creates a tracked object that has a RectTransform, places it under the parent if one is
    // given, and activates it last, so it becomes active already in its place in the hierarchy.
    GameObject& NewRectObject(const char* name, Transform* parent = nullptr)
    {
        GameObject& object = GameObjectUtility::CreateGameObject(name, false, "RectTransform", nullptr);
        Track(&object);
        if (parent != nullptr)
            object.GetTransformPtr()->SetParent(parent);
        object.Activate();
        return object;
    }
    // An active canvas of the mode, under the parent canvas when one is given.
    TE::Canvas* NewCanvas(int32_t mode, TE::Canvas* parent = nullptr)
    {
        // Goes from the script canvas to its native canvas, then to the game object's transform,
        // since parenting is done between native transforms.
        Transform* parentTransform = parent != nullptr ? Native(parent).GetGameObject().GetTransformPtr() : nullptr;
        GameObject& object = GameObjectUtility::CreateGameObject("Canvas", false, "RectTransform", nullptr);
        Track(&object);
        if (parentTransform != nullptr)
            object.GetTransformPtr()->SetParent(parentTransform);
        // The component is added and its mode stored before Activate, so the canvas never becomes
        // active with a mode other than the requested one.
        auto& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
        canvas.SetStoredRenderMode(mode);
        object.Activate();
        return static_cast<TE::Canvas*>(WrapperOf(&canvas));
    }
    // Dereferences the cached pointer without a check, so the canvas must still be alive.
    static UI::Canvas& Native(TE::Canvas* canvas) { return *static_cast<UI::Canvas*>(canvas->m_CachedPtr); }
    // The cast at the end holds because NewRectObject creates each object with a RectTransform as
    // its transform.
    TE::RectTransform* NewRect(const char* name, TE::RectTransform* parent = nullptr)
    {
        Transform* parentTransform = parent != nullptr ? static_cast<Transform*>(parent->m_CachedPtr) : nullptr;
        GameObject& object = NewRectObject(name, parentTransform);
        return static_cast<TE::RectTransform*>(static_cast<TE::GameObject*>(WrapperOf(&object))->GetTransform());
    }
    // Script and Native must be the two sides of the same component, as the static_cast does not
    // check the pairing. Inside this template, Native means the type parameter and hides the
    // Native() helper above.
    template<class Script, class Native>
    Script* AddNative(const char* name)
    {
        GameObject& object = NewRectObject(name);
        // Unlike in NewCanvas, the component joins an object that is already active.
        return static_cast<Script*>(WrapperOf(GameObjectUtility::AddComponent(object, Native::GetTypeStatic())));
    }
};
} // namespace

// Nested canvases read their root's scaling and the nearest overriding canvas's order; the order
// is kept in 16 bits; a root without a camera answers overlay mode and no camera.
TEST_F(CanvasScriptTests, NestedCanvasesReadTheirRootAndSortingCanvas)
{
    // Root asks for camera mode but is never given a camera, which the render mode checks below
    // depend on.
    TE::Canvas* root = NewCanvas(UI::kScreenSpaceCamera);
    TE::Canvas* middle = NewCanvas(UI::kScreenSpaceOverlay, root);
    TE::Canvas* leaf = NewCanvas(UI::kScreenSpaceOverlay, middle);
    // Both values are set on the root and read from the leaf, two levels down.
    root->SetScaleFactor(2.5f);
    root->SetReferencePixelsPerUnit(64);
    EXPECT_EQ(2.5f, leaf->GetScaleFactor());
    EXPECT_EQ(64.0f, leaf->GetReferencePixelsPerUnit());
    EXPECT_EQ(root, root->GetRootCanvas());
    EXPECT_EQ(root, leaf->GetRootCanvas());
    EXPECT_TRUE(root->GetIsRootCanvas());
    EXPECT_FALSE(leaf->GetIsRootCanvas());

    // 40000 does not fit a signed 16-bit value and wraps: 40000 - 65536 = -25536.
    root->SetSortingOrder(40000);
    EXPECT_EQ(-25536, root->GetSortingOrder());
    EXPECT_EQ(-25536, leaf->GetSortingOrder()) << "no override on the way: the root's";
    // Going up from the leaf, middle now comes before the root, so the leaf reads 7 instead of
    // -25536.
    middle->SetOverrideSorting(true);
    middle->SetSortingOrder(7);
    EXPECT_TRUE(middle->GetOverrideSorting());
    EXPECT_EQ(7, leaf->GetSortingOrder()) << "the nearest overriding ancestor's";

    EXPECT_EQ(nullptr, root->GetWorldCamera());
    EXPECT_EQ(TE::RenderMode::ScreenSpaceOverlay, root->GetRenderMode()) << "camera mode without a camera";
    EXPECT_EQ(TE::RenderMode::ScreenSpaceOverlay, leaf->GetRenderMode());

    // The native object goes but the script wrapper stays, so the next call goes through a wrapper
    // with nothing behind it.
    GameObjectUtility::DestroyObjectFully(&Native(leaf).GetGameObject());
    // Raised gives the exception's type and message joined by a colon. The message is empty here,
    // and a wholly empty string elsewhere means nothing was raised.
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { leaf->GetScaleFactor(); }));
}

// beforeCanvasRender runs its subscribers in order when the engine calls the relay by name and on
// UpdateCanvasesNow; a handler may unsubscribe itself and others while it runs.
TEST_F(CanvasScriptTests, TheWillRenderRelayCallsSubscribersInOrder)
{
    // Capture starts before the first relay call, so the final count covers every pass, including
    // those without subscribers.
    TestLogCapture log;
    TE::Canvas::UpdateCanvasesNow();
    EXPECT_TRUE(UIScriptingClasses::SendWillRenderCanvases()) << "the engine finds the relay";
    EXPECT_EQ(Calls{}, Take()) << "no subscribers: nothing";

    TE::Canvas::CanvasRenderHandler* first = RenderRecorder::Handler("First");
    // Stored before anything is subscribed, so Leaver finds both delegates when the relay reaches
    // it.
    RenderRecorder::s_Leaver = RenderRecorder::Handler("Leaver");
    RenderRecorder::s_Second = RenderRecorder::Handler("Second");
    TE::Canvas::AddBeforeCanvasRender(first);
    TE::Canvas::AddBeforeCanvasRender(RenderRecorder::s_Leaver);
    TE::Canvas::AddBeforeCanvasRender(RenderRecorder::s_Second);
    // Leaver removes itself and Second during this pass, yet Second still runs, because the pass
    // works from the list as it stood at the start.
    EXPECT_TRUE(UIScriptingClasses::SendWillRenderCanvases());
    EXPECT_EQ((Calls{"first", "leaver", "second"}), Take()) << "the list read before the calls runs whole";
    // The removals show from this pass on: First is the one subscriber left.
    TE::Canvas::UpdateCanvasesNow();
    EXPECT_EQ((Calls{"first"}), Take());
    TE::Canvas::RemoveBeforeCanvasRender(first);
    // Removing the last handler leaves a null field, not an empty list, which is the same state
    // TearDown restores.
    EXPECT_EQ(nullptr, TE::Canvas::s_BeforeCanvasRender);
    EXPECT_EQ(0u, log.Count());
}

// The raycast answer must follow the blocks flag whatever the point or camera, and alpha is held
// to its upper limit.
TEST_F(CanvasScriptTests, AGroupAcceptsRaycastsByItsFlagAlone)
{
    auto* group = AddNative<TE::CanvasGroup, UI::CanvasGroup>("Group");
    auto& native = *static_cast<UI::CanvasGroup*>(group->m_CachedPtr);
    for (bool blocks : {true, false})
    {
        // The flag is written on the native group and read through the script getter. The first
        // and third switches stay fixed, so a changed answer can come from blocks alone.
        native.SetStoredSwitches(true, blocks, false);
        // A point this far out would miss any rectangle test, so a true answer shows that position
        // plays no part.
        EXPECT_EQ(blocks, group->AcceptsRaycastAt({1e9f, -1e9f}, nullptr));
        EXPECT_EQ(blocks, group->GetBlocksRaycasts());
    }
    // Alpha is clamped rather than refused: 3 is stored as 1.
    group->SetAlpha(3);
    EXPECT_EQ(1.0f, group->GetAlpha());
}

// SetMaterial with a texture raises the slot count to at least one; a null material empties a
// slot without an exception; an unplaced renderer has no depth.
TEST_F(CanvasScriptTests, TheRendererTakesMaterialsColoursAndClipping)
{
    // The object has no canvas above it, hence the depth of -1 checked next.
    auto* renderer = AddNative<TE::CanvasRenderer, UI::CanvasRenderer>("Image");
    TestLogCapture log;
    EXPECT_EQ(-1, renderer->GetAbsoluteDepth());
    // The expected count is the larger of before and 1: 0 becomes 1, while 1 and 3 stay as they
    // are.
    const struct
    {
        int32_t before, after;
    } counts[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const auto& row : counts)
    {
        renderer->SetMaterialCount(row.before);
        // The Texture cast marks this as the texture overload; the plain 0 in the later call
        // selects the one that takes a slot index.
        renderer->SetMaterial(static_cast<TE::Material*>(nullptr), static_cast<TE::Texture*>(nullptr));
        EXPECT_EQ(row.after, renderer->GetMaterialCount()) << row.before;
    }
    // The last row left three slots. Going back to one makes slot 0 the only slot, and emptying it
    // must not lower the count.
    renderer->SetMaterialCount(1);
    EXPECT_EQ("", Raised([&] { renderer->SetMaterial(static_cast<TE::Material*>(nullptr), 0); }));
    EXPECT_EQ(1, renderer->GetMaterialCount());

    // These fractions are exact in binary, so the components can be compared for equality without
    // a tolerance.
    renderer->SetColor({0.25f, 0.5f, 0.75f, 1});
    TE::Color color = renderer->GetColor();
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1}), (std::vector<float>{color.r, color.g, color.b, color.a}));
    renderer->SetCull(true);
    EXPECT_TRUE(renderer->GetCull());
    EXPECT_EQ(0u, log.Count());
}

// Twelve vertices split into channels and back through the index list, with and without indices.
TEST_F(CanvasScriptTests, StreamsRoundTripThroughTheSplitAndCreateCalls)
{
    // All lists start empty, and the engine calls have to grow them to the vertex count.
    auto* vertices = TE::CanvasRenderer::VertexList::New(0);
    for (int i = 0; i < 12; ++i)
    {
        float k = float(i);
        // Value-initialised because the last check compares whole structs byte by byte, not field
        // by field.
        TE::UIVertex v{};
        v.position = {k, 2 * k, 3 * k};
        // For i = 0, -k is negative zero. It equals 0 under == but has different bytes, so the
        // memcmp also requires the sign bit to survive the round trip.
        v.normal = {0, 0, -k};
        v.tangent = {k, 0, 0, -1};
        v.color = {uint8_t(i), uint8_t(20 + i), 3, 255};
        // The four uv patterns differ, so mixed-up channels would show: vertex 2 holds {2, 1}, {1,
        // 2}, {2, 2} and {-2, 2}.
        v.uv0 = {k, 1};
        v.uv1 = {1, k};
        v.uv2 = {k, k};
        v.uv3 = {-k, k};
        vertices->Add(v);
    }
    auto* positions = TE::CanvasRenderer::Vector3List::New(0);
    auto* colors = TE::CanvasRenderer::Color32List::New(0);
    TE::CanvasRenderer::Vector2List* uv[4];
    for (auto*& list : uv)
        list = TE::CanvasRenderer::Vector2List::New(0);
    auto* normals = TE::CanvasRenderer::Vector3List::New(0);
    auto* tangents = TE::CanvasRenderer::Vector4List::New(0);
    auto* indices = TE::CanvasRenderer::IndexList::New(0);

    // This form has no index parameter, so the index list must still be empty afterwards.
    TE::CanvasRenderer::SplitUIVertexStreamsNoIndices(vertices, positions, colors, uv[0], uv[1], uv[2], uv[3], normals, tangents);
    EXPECT_EQ(12, positions->Count());
    EXPECT_EQ(0, indices->Count());
    TE::CanvasRenderer::SplitUIVertexStreams(vertices, positions, colors, uv[0], uv[1], uv[2], uv[3], normals, tangents, indices);
    // ASSERT rather than EXPECT, because the next lines read element 11 and must not run on a
    // shorter list.
    ASSERT_EQ(12, indices->Count());
    EXPECT_EQ(11, (*indices)[11]);
    // Vertex 11 was given green 20 + 11 = 31.
    EXPECT_EQ(31, (*colors)[11].g);

    auto* rebuilt = TE::CanvasRenderer::VertexList::New(0);
    // The split wrote the indices 0 to 11 in order, so rebuilt vertex i comes from channel entry i
    // and can be compared with the original at the same position.
    TE::CanvasRenderer::CreateUIVertexStream(rebuilt, positions, colors, uv[0], uv[1], uv[2], uv[3], normals, tangents, indices);
    ASSERT_EQ(12, rebuilt->Count());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(0, std::memcmp(&(*vertices)[i], &(*rebuilt)[i], sizeof(TE::UIVertex))) << i;
}

// Without a camera a screen point is a ray from z = -100 along +z. The ray meets a rectangle's
// plane whichever way the rectangle faces; a plane behind the origin misses.
TEST_F(CanvasScriptTests, ScreenPointsMeetRectanglesOnTheirPlane)
{
    TE::Ray ray = TE::RectTransformUtility::ScreenPointToRay(nullptr, {12, 34});
    ExpectClose(TE::Vector3{12, 34, -100}, ray.m_Origin, "origin");
    ExpectClose(TE::Vector3{0, 0, 1}, ray.m_Direction, "direction");
    ExpectClose(TE::Vector2{1, 2}, TE::RectTransformUtility::WorldToScreenPoint(nullptr, {1, 2, 3}), "z dropped");

    // The point tested, (13, 24), lies 3 right of and 4 above the panel's position. Facing the
    // ray, that gives local (3, 4); turned by 180 degrees about y, local x becomes -3; tilted by
    // 40 degrees, it grows to 3 / cos 40, about 3.92.
    TE::RectTransform* rect = NewRect("Panel");
    const struct
    {
        const char* what;
        TE::Vector3 position;
        TE::Vector3 euler;
        bool hit;
    } rows[] = {
        {"facing the ray", {10, 20, 5}, {0, 0, 0}, true},
        {"facing away", {10, 20, 5}, {0, 180, 0}, true},
        {"tilted", {10, 20, 5}, {0, 40, 0}, true},
        {"behind the origin", {10, 20, -150}, {0, 0, 0}, false},
    };
    for (const auto& row : rows)
    {
        rect->SetPosition(row.position);
        rect->SetRotation(TE::Quaternion::Euler(row.euler));
        // Nonzero starting values, so a miss has to overwrite them with zero to pass.
        TE::Vector3 world{9, 9, 9};
        TE::Vector2 local{9, 9};
        EXPECT_EQ(row.hit, TE::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, {13, 24}, nullptr, world)) << row.what;
        EXPECT_EQ(row.hit, TE::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {13, 24}, nullptr, local)) << row.what;
        if (row.hit)
        {
            TE::Vector3 expectedLocal = rect->InverseTransformPoint(world);
            EXPECT_NEAR(0, rect->InverseTransformPoint(world).z, 1e-3f) << row.what << ": on the plane";
            // The ray runs along z, so world x stays 13 whatever the panel's rotation.
            EXPECT_NEAR(13, world.x, 1e-3f) << row.what;
            ExpectClose(TE::Vector2{expectedLocal.x, expectedLocal.y}, local, row.what);
        }
        else
        {
            ExpectClose(TE::Vector3{0, 0, 0}, world, row.what);
            ExpectClose(TE::Vector2{0, 0}, local, row.what);
        }
    }
    TE::Vector3 world{};
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { TE::RectTransformUtility::ScreenPointToWorldPointInRectangle(nullptr, {}, nullptr, world); }));
    // Puts the panel back at the origin after the last row. Half-unit coordinates would reveal any
    // rounding to whole pixels.
    rect->SetRotation(TE::Quaternion::Euler({0, 0, 0}));
    rect->SetPosition({0, 0, 0});
    ExpectClose(TE::Vector2{3.5f, 4.5f}, TE::RectTransformUtility::PixelAdjustPoint({3.5f, 4.5f}, rect, nullptr), "no canvas: unchanged");
}

// Mirroring flips the pivot and, without keepPlacement, the position and anchors of the axis;
// children always flip whole. Swapping transposes the same values.
TEST_F(CanvasScriptTests, LayoutFlipsMoveThePivotAnchorsAndChildren)
{
    TE::RectTransform* rect = NewRect("Row");
    TE::RectTransform* child = NewRect("Cell", rect);
    // Gives both rectangles the same uneven values and restores them between cases. Since the x
    // and y spans differ and neither is centred, a wrong axis or unexchanged anchors would show.
    auto place = [](TE::RectTransform* r) {
        r->SetAnchorMin({0.2f, 0.1f});
        r->SetAnchorMax({0.7f, 0.4f});
        r->SetPivot({0.25f, 0.5f});
        r->SetAnchoredPosition({5, 6});
        r->SetSizeDelta({30, 40});
    };
    place(rect);
    place(child);

    // Pivot x goes from 0.25 to 0.75. keepPlacement covers just the rectangle passed in; the
    // child's anchors become 1 - 0.7 = 0.3 and 1 - 0.2 = 0.8, and its x position is negated.
    TE::RectTransformUtility::MirrorLayoutOnAxis(rect, 0, true, true);
    ExpectClose(TE::Vector2{0.75f, 0.5f}, rect->GetPivot(), "keepPlacement: the pivot");
    ExpectClose(TE::Vector2{5, 6}, rect->GetAnchoredPosition(), "keepPlacement: position kept");
    ExpectClose(TE::Vector2{0.2f, 0.1f}, rect->GetAnchorMin(), "keepPlacement: anchors kept");
    ExpectClose(TE::Vector2{0.3f, 0.1f}, child->GetAnchorMin(), "the child flips whole");
    ExpectClose(TE::Vector2{0.8f, 0.4f}, child->GetAnchorMax(), "the child flips whole");
    ExpectClose(TE::Vector2{-5, 6}, child->GetAnchoredPosition(), "the child flips whole");

    place(rect);
    // On y the anchors 0.1 and 0.4 become 0.6 and 0.9, each taken from the opposite end, and x is
    // untouched.
    TE::RectTransformUtility::MirrorLayoutOnAxis(rect, 1, false, false);
    ExpectClose(TE::Vector2{0.25f, 0.5f}, rect->GetPivot(), "y pivot of 0.5 stays");
    ExpectClose(TE::Vector2{5, -6}, rect->GetAnchoredPosition(), "y position");
    ExpectClose(TE::Vector2{0.2f, 0.6f}, rect->GetAnchorMin(), "y anchors");
    ExpectClose(TE::Vector2{0.7f, 0.9f}, rect->GetAnchorMax(), "y anchors");

    place(rect);
    // The bad axis raises while the pivot is being read, before anything is written, so the values
    // just placed are still there for the swap below.
    EXPECT_EQ("System.IndexOutOfRangeException: Invalid Vector2 index", Raised([&] { TE::RectTransformUtility::MirrorLayoutOnAxis(rect, 2, false, false); }));
    EXPECT_EQ("", Raised([&] { TE::RectTransformUtility::MirrorLayoutOnAxis(nullptr, 0, false, true); }));

    place(child);
    // The size is swapped even with keepPlacement, which holds back just the position and anchors
    // of the top rectangle.
    TE::RectTransformUtility::SwapLayoutAxes(rect, true, true);
    ExpectClose(TE::Vector2{0.5f, 0.25f}, rect->GetPivot(), "swap: pivot");
    ExpectClose(TE::Vector2{40, 30}, rect->GetSizeDelta(), "swap: size");
    ExpectClose(TE::Vector2{5, 6}, rect->GetAnchoredPosition(), "swap keepPlacement: position kept");
    ExpectClose(TE::Vector2{6, 5}, child->GetAnchoredPosition(), "swap: the child whole");
    ExpectClose(TE::Vector2{0.1f, 0.2f}, child->GetAnchorMin(), "swap: the child whole");
    ExpectClose(TE::Vector2{0.4f, 0.7f}, child->GetAnchorMax(), "swap: the child whole");

    // The flips return quietly for a destroyed rectangle, unlike the canvas getter above, which
    // raises.
    GameObjectUtility::DestroyObjectFully(&static_cast<Transform*>(rect->m_CachedPtr)->GetGameObject());
    EXPECT_EQ("", Raised([&] { TE::RectTransformUtility::SwapLayoutAxes(rect, false, true); })) << "destroyed: left alone";
}

// Null marker arguments, and an EndSample whose type differs from the BeginSample before it, must
// neither raise nor log.
TEST_F(CanvasScriptTests, TheProfilerHooksAcceptNull)
{
    TestLogCapture log;
    EXPECT_EQ("", Raised([] {
        TE::UISystemProfilerApi::BeginSample(TE::UISystemProfilerApi::SampleType::Layout);
        TE::UISystemProfilerApi::AddMarker(nullptr, nullptr);
        TE::UISystemProfilerApi::EndSample(TE::UISystemProfilerApi::SampleType::Render);
    }));
    EXPECT_EQ(0u, log.Count());
}
