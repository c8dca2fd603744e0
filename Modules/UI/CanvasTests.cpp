// The canvas component and the canvas manager: list order, nesting, the settings' rules, the
// overlay canvas's rect transform and the stored form.
#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/CanvasTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
    // Keeps instance IDs instead of pointers, because several tests destroy canvases themselves,
    // some from inside a message.
    class CanvasTests : public testing::Test
    {
    protected:
        void TearDown() override
        {
            // Newest first, so nested canvases go before the ones they were parented to. What a
            // test has already destroyed resolves to null and is skipped.
            for (size_t i = m_Objects.size(); i-- > 0;)
                if (Object* object = Object::IDToPointer(m_Objects[i]))
                    GameObjectUtility::DestroyObjectFully(object);
        }

        // An active game object with a rect transform and a canvas of the mode, under parent.
        UI::Canvas& MakeCanvas(int32_t mode, UI::Canvas* parent = nullptr, int16_t order = 0)
        {
            // The object stays inactive until its parent, mode and order are set, so activation
            // sees the final values and not the defaults.
            GameObject& object = GameObjectUtility::CreateGameObject("Canvas", false, "RectTransform", nullptr);
            m_Objects.push_back(object.GetInstanceID());
            if (parent != nullptr)
                object.GetTransformPtr()->SetParent(parent->GetGameObject().GetTransformPtr());
            UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
            canvas.SetStoredRenderMode(mode);
            canvas.SetSortingOrder(order);
            object.Activate();
            return canvas;
        }

        UI::CanvasManager& Manager() { return *UI::GetCanvasManagerPtr(); }

        std::vector<int32_t> m_Objects;
    };
}

TEST_F(CanvasTests, OverlayCanvasesAreListedByOrderAndSortedByInstanceID)
{
    // Added in the order 5, -3, yet listed as -3, 5: adding places a canvas by its sorting order
    // without a call to SortCanvases.
    UI::Canvas& five = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, 5);
    UI::Canvas& minusThree = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, -3);
    EXPECT_EQ((std::vector<UI::Canvas*>{ &minusThree, &five }), Manager().GetCanvases());
    EXPECT_EQ(0u, Manager().IndexOfCanvas(minusThree));

    UI::Canvas& a = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, 7);
    UI::Canvas& b = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, 7);
    // The list is now -3, 5, 7, 7, so index 3 is the second of the equal pair.
    EXPECT_EQ(&b, Manager().GetCanvases()[3]) << "equal orders keep the order of addition";
    // Only an explicit sort settles equal orders by instance ID, which need not agree with the
    // order of addition.
    Manager().SortCanvases();
    UI::Canvas* lower = a.GetInstanceID() < b.GetInstanceID() ? &a : &b;
    EXPECT_EQ(lower, Manager().GetCanvases()[2]) << "after a sort the lower instance ID comes first";
}

TEST_F(CanvasTests, CameraCanvasesSortByPlaneDistanceAndWithoutACameraActAsOverlays)
{
    GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
    m_Objects.push_back(cameraObject.GetInstanceID());
    Camera* camera = static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    UI::Canvas& near = MakeCanvas(UI::kScreenSpaceCamera);
    near.SetCamera(camera);
    near.SetPlaneDistance(10);
    UI::Canvas& far = MakeCanvas(UI::kScreenSpaceCamera);
    far.SetCamera(camera);
    far.SetPlaneDistance(100);
    // Stored as a camera canvas but never given a camera, so it reports overlay mode and sorts in
    // front of the camera canvases.
    UI::Canvas& noCamera = MakeCanvas(UI::kScreenSpaceCamera);
    UI::Canvas& world = MakeCanvas(UI::kWorldSpace);
    EXPECT_EQ(UI::kScreenSpaceOverlay, noCamera.GetRenderMode());
    EXPECT_EQ(UI::kScreenSpaceCamera, near.GetRenderMode());
    Manager().SortCanvases();
    // Among camera canvases the greater plane distance comes first, 100 before 10, and the world
    // space canvas ends the list.
    EXPECT_EQ((std::vector<UI::Canvas*>{ &noCamera, &far, &near, &world }), Manager().GetCanvases());

    // Every comparison with NaN is false, so an untreated NaN would seem equal to 10, 100 and 1000
    // at once, and a sort needs a consistent order. Here it must land after the nearest distance,
    // 10, and before the world space canvas.
    UI::Canvas& nan = MakeCanvas(UI::kScreenSpaceCamera);
    nan.SetCamera(camera);
    nan.SetPlaneDistance(std::nanf(""));
    UI::Canvas& farther = MakeCanvas(UI::kScreenSpaceCamera);
    farther.SetCamera(camera);
    farther.SetPlaneDistance(1000);
    Manager().SortCanvases();
    EXPECT_EQ((std::vector<UI::Canvas*>{ &noCamera, &farther, &far, &near, &nan, &world }), Manager().GetCanvases())
        << "a NaN distance sorts as the nearest, not beside every canvas";
}

TEST_F(CanvasTests, NestedCanvasesAttachToTheNearestLiveCanvasAndOverrideSorting)
{
    UI::Canvas& root = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::Canvas& middle = MakeCanvas(UI::kScreenSpaceOverlay, &root);
    UI::Canvas& leaf = MakeCanvas(UI::kScreenSpaceOverlay, &middle);
    EXPECT_EQ(&middle, leaf.GetParentCanvas());
    EXPECT_EQ(&root, &leaf.GetRootCanvas());
    // Only the root is listed, although three canvases are active.
    EXPECT_EQ((std::vector<UI::Canvas*>{ &root }), Manager().GetCanvases()) << "nested canvases are drawn by their parent";

    // The parent is both disabled and inactive before leaf looks again, so the search goes on past
    // it to the root.
    middle.SetEnabled(false);
    middle.GetGameObject().SetActive(false);
    leaf.UpdateParentCanvas();
    EXPECT_EQ(&root, leaf.GetParentCanvas()) << "an inactive, disabled parent is passed over";

    root.SetOverrideSorting(true);
    EXPECT_FALSE(root.GetOverrideSorting()) << "a root canvas never overrides";

    // Without an override, setting 9 on the nested canvas shows in neither getter: it reads the
    // root's order, and the root's stays 0.
    UI::Canvas& nested = MakeCanvas(UI::kScreenSpaceOverlay, &root);
    nested.SetSortingOrder(9);
    EXPECT_EQ(root.GetSortingOrder(), nested.GetSortingOrder()) << "a nested canvas reads its sorting canvas's order";
    EXPECT_EQ(0, root.GetSortingOrder());
    nested.SetOverrideSorting(true);
    EXPECT_TRUE(nested.GetOverrideSorting());
    // IndexOfCanvas gives the size of the list for a canvas that is not in it, so a smaller value
    // means listed.
    EXPECT_LT(Manager().IndexOfCanvas(nested), Manager().GetCanvases().size()) << "an overriding canvas is listed";
    // Set again now that the canvas overrides, so the check does not depend on what became of the
    // 9 given earlier.
    nested.SetSortingOrder(9);
    EXPECT_EQ(9, nested.GetSortingOrder());
}

TEST_F(CanvasTests, ScaleSettingsKeepTheirFloorAndIgnoreNaN)
{
    UI::Canvas& canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    canvas.SetScaleFactor(0);
    EXPECT_EQ(0.0001f, canvas.GetScaleFactor());
    // A value above the floor is set first, so the NaN has something to leave unchanged: the
    // factor must stay 2, not fall to 0.0001.
    canvas.SetScaleFactor(2);
    canvas.SetScaleFactor(std::nanf(""));
    EXPECT_EQ(2.0f, canvas.GetScaleFactor());
    // Negative input is raised to the same floor as zero, and the NaN that follows leaves that
    // floor in place.
    canvas.SetReferencePixelsPerUnit(-5);
    EXPECT_EQ(0.0001f, canvas.GetReferencePixelsPerUnit());
    canvas.SetReferencePixelsPerUnit(std::nanf(""));
    EXPECT_EQ(0.0001f, canvas.GetReferencePixelsPerUnit()) << "NaN would reach every sliced image's geometry";
    canvas.SetSortingLayerID(77);
    EXPECT_EQ(0, canvas.GetSortingLayerID()) << "an overlay canvas has no sorting layer";
}

TEST_F(CanvasTests, AnOverlayCanvasIsSizedToTheScreenOverItsScaleAndCentred)
{
    // Set up before the canvas is made, so the sizing reads this screen size.
    TestPlatformCalls platform;
    platform.screenWidth = 800;
    platform.screenHeight = 600;
    UI::Canvas& canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    canvas.SetScaleFactor(2);
    UI::RectTransform& rect = *static_cast<UI::RectTransform*>(canvas.GetGameObject().GetTransformPtr());
    // The size is the screen over the scale, 800 / 2 by 600 / 2. The position is the screen's
    // centre in pixels, 800 x 0.5 and 600 x 0.5, which does not depend on the scale and only
    // happens to be the same numbers here.
    EXPECT_EQ(Vector2f(400, 300), rect.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());
    EXPECT_EQ(Vector3f(400, 300, 0), rect.GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), rect.GetLocalScale());
}

// The sizing sends a dimensions message per changed rect value; a receiver destroying on each
// one in turn (the k-th) must leave the sizing and the frame's walk over the canvases intact.
TEST_F(CanvasTests, ReceiversOfTheSizingMessagesMayDestroyCanvases)
{
    TestPlatformCalls platform;
    platform.screenWidth = 800;
    platform.screenHeight = 600;
    const struct Case
    {
        const char* label;
        bool destroyOther;
        bool byFrameWalk;
    } cases[] = {
        { "a scale change, the canvas destroys itself", false, false },
        { "the frame's walk, the first canvas destroys itself", false, true },
        { "the frame's walk, the first canvas destroys the second", true, true },
    };
    for (const Case& row : cases)
    {
        int k = 1;
        // Each round builds the canvases anew and destroys the victim on the k-th message. The
        // loop ends at the first k that the sizing no longer reaches: with three messages, rounds
        // 1 to 3 destroy and round 4 finds the victim alive.
        for (;; ++k)
        {
            // Stops the loop if the victim were destroyed in every round.
            ASSERT_LT(k, 20) << row.label;
            UI::Canvas& canvas = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, 0);
            UI::Canvas& other = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, 1);
            // Only the first canvas has a receiver, so the messages counted are its own, even when
            // the victim is the other one.
            GameObjectUtility::AddComponent(canvas.GetGameObject(), CanvasDimensionsReceiver::GetTypeStatic());
            const int32_t otherRectID = other.GetGameObject().GetTransformPtr()->GetInstanceID();
            // Every value is moved away from what the sizing will write, because a value that does
            // not change sends no message. This happens before the hook is set, so these changes
            // are not counted.
            for (UI::Canvas* moved : { &canvas, &other })
            {
                UI::RectTransform& rect = *static_cast<UI::RectTransform*>(moved->GetGameObject().GetTransformPtr());
                rect.SetAnchorMin(Vector2f(0.5f, 0.5f));
                rect.SetAnchorMax(Vector2f(0.5f, 0.5f));
                rect.SetPivot(Vector2f(0, 0));
                rect.SetSizeDelta(Vector2f(1, 1));
                rect.SetAnchoredPosition(Vector2f(7, 7));
            }
            const int32_t victim = (row.destroyOther ? other : canvas).GetGameObject().GetInstanceID();
            int received = 0;
            CanvasDimensionsReceiver::s_OnMessage = [&](CanvasDimensionsReceiver&) {
                // Equality rather than >= makes the destruction happen once, even if further
                // messages arrive.
                if (++received == k)
                    GameObjectUtility::DestroyObjectFully(Object::IDToPointer(victim));
            };
            if (row.byFrameWalk)
                Manager().UpdateCanvasRectTransforms();
            else
                canvas.SetScaleFactor(2);
            // The hook holds references to locals of this round and must not outlive them.
            CanvasDimensionsReceiver::s_OnMessage = nullptr;
            const bool destroyed = Object::IDToPointer(victim) == nullptr;
            // When the first canvas is the victim, the second must still be sized. Its scale was
            // left alone, so it gets the full 800 by 600. The rect is found by ID, as after any
            // destruction.
            if (row.byFrameWalk && !row.destroyOther)
            {
                const UI::RectTransform& rect = *static_cast<UI::RectTransform*>(Object::IDToPointer(otherRectID));
                EXPECT_EQ(Vector2f(800, 600), rect.GetSizeDelta()) << row.label << ", message " << k << ": the walk goes on";
            }
            // Called by hand so that the next round starts without canvases from this one. The IDs
            // are dropped too, so the fixture's own teardown has nothing old to look up.
            TearDown();
            m_Objects.clear();
            if (!destroyed)
                break;
        }
        // A final k of 3 or more means the sizing was interrupted at two different messages at
        // least.
        EXPECT_GT(k, 2) << row.label << ": the sizing sent several messages";
    }
}

TEST_F(CanvasTests, AVersion2CanvasLoadsWithUv1NormalAndTangentChannels)
{
    UI::Canvas& canvas = MakeCanvas(UI::kWorldSpace);
    Stored stored = StoreObject(canvas);
    UI::Canvas& current = MakeCanvas(UI::kWorldSpace);
    CheckedReadInto(current, stored);
    EXPECT_EQ(0, current.GetAdditionalShaderChannels()) << "version 3 keeps the stored flags";
    // Only the version on the root node changes, so the same stored data is read by the rule for
    // version 2. The stored flags are 0, and the expected 25 is 1 + 8 + 16, one flag for each of
    // the three channels.
    stored.tree.Nodes()[0].m_Version = 2;
    CheckedReadInto(current, stored);
    EXPECT_EQ(25, current.GetAdditionalShaderChannels());
}

TEST_F(CanvasTests, ACameraCanvasStandsAtItsPlaneDistanceInFrontOfItsCamera)
{
    TestPlatformCalls platform;
    platform.screenWidth = 800;
    platform.screenHeight = 600;
    GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
    m_Objects.push_back(cameraObject.GetInstanceID());
    Camera* camera = static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    cameraObject.GetTransformPtr()->SetPosition(Vector3f(1, 2, 3));
    UI::Canvas& canvas = MakeCanvas(UI::kScreenSpaceCamera);
    canvas.SetCamera(camera);
    canvas.SetPlaneDistance(10);
    // The unrotated camera at (1, 2, 3) looks along +z, so a plane distance of 10 puts the canvas
    // at z = 3 + 10 = 13 with x and y unchanged.
    canvas.UpdateCanvasRectTransform(true);
    UI::RectTransform& rect = *static_cast<UI::RectTransform*>(canvas.GetGameObject().GetTransformPtr());
    const Vector3f position = rect.GetPosition();
    EXPECT_NEAR(1, position.x, 1e-4f);
    EXPECT_NEAR(2, position.y, 1e-4f);
    EXPECT_NEAR(13, position.z, 1e-4f);
    const Vector2f view = camera->CalculateFrustumSizeAtDistance(10);
    // The height of the view at the plane spread over 600 pixels. Multiplied by the rect's height
    // of 600 it gives the view height again, so the canvas fills the view.
    const float unit = view.y / 600.0f;
    EXPECT_NEAR(600, rect.GetSizeDelta().y, 1e-2f) << "the camera's pixel height";
    EXPECT_NEAR(unit, rect.GetLocalScale().x, 1e-6f) << "pixels to world units at the plane";
}

TEST_F(CanvasTests, PendingRenderersWaitOnlyForActiveCanvases)
{
    UI::Canvas& canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    // Not parented to the canvas: the manager queues by the canvas passed in, so the marks below
    // are made by hand.
    GameObject& child = GameObjectUtility::CreateGameObject("Image", true, "RectTransform", "CanvasRenderer", nullptr);
    m_Objects.push_back(child.GetInstanceID());
    UI::CanvasRenderer& renderer = *static_cast<UI::CanvasRenderer*>(child.FindComponentByExactType(UI::CanvasRenderer::GetTypeStatic()));
    Manager().MarkRendererDirty(&canvas, renderer);
    // A null canvas is accepted and queues nothing, which leaves the count at 1.
    Manager().MarkRendererDirty(nullptr, renderer);
    EXPECT_EQ(1u, Manager().GetPendingRenderers(canvas).size());
    Manager().RemovePendingRenderer(&canvas, renderer);
    EXPECT_EQ(0u, Manager().GetPendingRenderers(canvas).size());

    canvas.GetGameObject().SetActive(false);
    Manager().MarkRendererDirty(&canvas, renderer);
    EXPECT_EQ(0u, Manager().GetPendingRenderers(canvas).size()) << "an inactive canvas queues nothing";
}

TEST_F(CanvasTests, The129thCameraCallbackIsRefused)
{
    // Static because the callback captures nothing and can still name it.
    static int calls;
    calls = 0; // the test may repeat in one process
    const auto callback = [](const void*, Camera*, Camera*) { ++calls; };
    // Only the addresses matter: each one makes its registration distinct from the others.
    int users[129];
    TestLogCapture log;
    for (int& user : users)
        Manager().GetCameraCallbacks().Register(callback, &user);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Callback registration failed. Increase kMaxCallback.", log.Messages()[0]);
    EXPECT_EQ(128, Manager().GetCameraCallbacks().GetCount());
    Manager().GetCameraCallbacks().Invoke(nullptr, nullptr);
    EXPECT_EQ(128, calls);
    // The refused 129th is unregistered as well, which must do no harm. All have to go, since the
    // addresses are of a local array that ends with the test.
    for (int& user : users)
        Manager().GetCameraCallbacks().Unregister(callback, &user);
    EXPECT_EQ(0, Manager().GetCameraCallbacks().GetCount());
}

TEST_F(CanvasTests, ReparentingACanvasFindsItsParentThroughTheParentChangeSystem)
{
    UI::Canvas& root = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::Canvas& moved = MakeCanvas(UI::kScreenSpaceOverlay);
    ASSERT_EQ(2u, Manager().GetCanvases().size());
    // No call to UpdateParentCanvas follows: the change of parent alone must move the canvas from
    // the manager's list to the root's nested ones, and the step back must undo both.
    moved.GetGameObject().GetTransformPtr()->SetParent(root.GetGameObject().GetTransformPtr());
    EXPECT_EQ(&root, moved.GetParentCanvas());
    EXPECT_EQ((std::vector<UI::Canvas*>{ &root }), Manager().GetCanvases());
    EXPECT_EQ((std::vector<UI::Canvas*>{ &moved }), root.GetNestedCanvases());

    moved.GetGameObject().GetTransformPtr()->SetParent(nullptr);
    EXPECT_EQ(nullptr, moved.GetParentCanvas());
    EXPECT_EQ(2u, Manager().GetCanvases().size());
    EXPECT_TRUE(root.GetNestedCanvases().empty());
}

TEST_F(CanvasTests, ConsistencyGivesTheCanvasARectTransform)
{
    GameObject& object = GameObjectUtility::CreateGameObject("Plain", true, "Transform", nullptr);
    m_Objects.push_back(object.GetInstanceID());
    UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
    const int32_t id = canvas.GetInstanceID();
    canvas.CheckConsistency();
    // The transform is replaced but the canvas is not: the same pointer must still answer to its
    // ID. The transform is fetched again below because the earlier one may be gone.
    ASSERT_EQ(&canvas, Object::IDToPointer(id));
    EXPECT_TRUE(object.GetTransformPtr()->IsDerivedFrom(UI::RectTransform::GetTypeStatic()));
}

// The list keeps equal orders in the order of addition until something listed changes.
TEST_F(CanvasTests, ConsistencyOfACanvasNotListedLeavesTheListAsItIs)
{
    UI::Canvas& one = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, 7);
    UI::Canvas& two = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, 7);
    // a sorts first; it is listed second.
    UI::Canvas& a = one.GetInstanceID() < two.GetInstanceID() ? one : two;
    UI::Canvas& b = &a == &one ? two : one;
    UI::Canvas& nested = MakeCanvas(UI::kScreenSpaceOverlay, &a);
    UI::Canvas& inactive = MakeCanvas(UI::kScreenSpaceOverlay, nullptr, 7);
    inactive.GetGameObject().SetActive(false);
    // Removing and adding again puts a behind b, its equal in order. This is the opposite of the
    // sorted result, so any sort the calls below cause would show as a change from b, a to a, b.
    Manager().RemoveCanvas(a);
    Manager().AddCanvas(a);
    const std::vector<UI::Canvas*> added{ &b, &a };
    ASSERT_EQ(added, Manager().GetCanvases());

    nested.CheckConsistency();
    EXPECT_EQ(added, Manager().GetCanvases()) << "a nested canvas has no place in the list";
    inactive.CheckConsistency();
    EXPECT_EQ(added, Manager().GetCanvases()) << "nor has an inactive one";
    b.CheckConsistency();
    EXPECT_EQ((std::vector<UI::Canvas*>{ &a, &b }), Manager().GetCanvases()) << "a listed one re-sorts the list";
}

// Awake mode 16 reacts to loaded values that differ from those seen at the last load.
TEST_F(CanvasTests, AnAwakeAfterAChangeAppliesTheChangedValues)
{
    UI::Canvas& root = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::Canvas& nested = MakeCanvas(UI::kScreenSpaceOverlay, &root);
    // Gives the later awake a record of values to compare with, here without an override.
    nested.AwakeFromLoad(3);
    UI::CanvasStoredValues values;
    values.renderMode = UI::kScreenSpaceOverlay;
    values.overrideSorting = true;
    // Out of range on purpose: 3 must come out as 1.
    values.sortingBucketNormalizedSize = 3;
    nested.SetStoredValues(values);
    nested.AwakeFromLoad(16);
    EXPECT_LT(Manager().IndexOfCanvas(nested), Manager().GetCanvases().size()) << "now overriding: listed by the manager";
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_EQ(1.0f, nested.GetSortingBucketNormalizedSize()) << "clamped to 0..1";

    // The way back: the override goes, so the manager's list must lose the canvas and the root
    // regain it.
    values.overrideSorting = false;
    values.sortingBucketNormalizedSize = std::nanf("");
    nested.SetStoredValues(values);
    nested.AwakeFromLoad(16);
    EXPECT_EQ(Manager().GetCanvases().size(), Manager().IndexOfCanvas(nested)) << "back inside its parent";
    EXPECT_EQ((std::vector<UI::Canvas*>{ &nested }), root.GetNestedCanvases());
    EXPECT_EQ(0.0f, nested.GetSortingBucketNormalizedSize()) << "NaN is the default size";
}

// When a canvas's hierarchy is about to go, what lies below it turns to the canvas above.
TEST_F(CanvasTests, ACanvasAboutToBeDestroyedHandsItsNestedCanvasesUp)
{
    UI::Canvas& root = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::Canvas& middle = MakeCanvas(UI::kScreenSpaceOverlay, &root);
    UI::Canvas& leaf = MakeCanvas(UI::kScreenSpaceOverlay, &middle);
    ASSERT_EQ(&middle, leaf.GetParentCanvas());
    // Only announces the destruction: middle still exists here, but is marked, so leaf must
    // already have turned to root.
    static_cast<Trelm::Component&>(middle).WillDestroyComponent();
    EXPECT_TRUE(middle.IsBeingDestroyed());
    EXPECT_EQ(&root, leaf.GetParentCanvas());

    // Leaf's game object lies below middle's and goes with it, so root must also lose the nested
    // canvas it has just taken over.
    GameObjectUtility::DestroyObjectFully(&middle.GetGameObject());
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_EQ((std::vector<UI::Canvas*>{ &root }), Manager().GetCanvases());
}
