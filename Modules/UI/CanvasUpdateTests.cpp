// A canvas's frame update: the render order the hierarchy walk gives (pop slots, nested
// canvases' places and order), the renderers' depths, the bucket size, and a canvas under a
// fully transparent group building nothing while keeping its slots.
#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "TestSupport/UI/CanvasSceneTestFixture.h"
#include "Modules/UI/CanvasTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"

#include <gtest/gtest.h>

#include <vector>

typedef CanvasSceneFixture CanvasUpdateTests;

TEST_F(CanvasUpdateTests, APopSlotFollowsTheRenderersDescendants)
{
    UI::Canvas& canvas = MakeCanvas();
    UI::CanvasRenderer& mask = MakeRenderer(canvas.GetGameObject());
    mask.SetHasPopInstruction(true);
    UI::CanvasRenderer& first = MakeRenderer(mask.GetGameObject());
    UI::CanvasRenderer& second = MakeRenderer(mask.GetGameObject());
    UI::CanvasRenderer& after = MakeRenderer(canvas.GetGameObject());
    ASSERT_TRUE(canvas.UpdateCanvas(false));

    EXPECT_EQ(0, SlotOf(mask.GetMainSlot()));
    EXPECT_EQ(1, SlotOf(first.GetMainSlot()));
    EXPECT_EQ(2, SlotOf(second.GetMainSlot()));
    EXPECT_EQ(3, SlotOf(mask.GetPopSlot()));
    EXPECT_EQ(4, SlotOf(after.GetMainSlot()));
    EXPECT_EQ(0, canvas.GetSlotList().GetDirtyFlags()) << "the order rebuilt and the batches scheduled";
    EXPECT_EQ(20u, canvas.GetSlotList().vertexTotal) << "the pop instruction counts its geometry twice";

    // Deactivation alone keeps the slot (its sync waits); the next walk leaves it out.
    first.GetGameObject().SetActive(false);
    canvas.SetDirty();
    ASSERT_TRUE(canvas.UpdateCanvas(false));
    EXPECT_EQ(-1, SlotOf(first.GetMainSlot())) << "an inactive renderer gets no slot";
    EXPECT_EQ(1, SlotOf(second.GetMainSlot()));
    EXPECT_EQ(2, SlotOf(mask.GetPopSlot()));
}

// A renderer forgets its canvas as its destruction begins, while its slot still sits in the
// canvas's list: dropping the slot's geometry waits for the list's own batch jobs, which read it.
TEST_F(CanvasUpdateTests, ADestroyedRendererWaitsForTheBatchJobsReadingItsSlot)
{
    UI::Canvas& canvas = MakeCanvas();
    UI::CanvasRenderer& renderer = MakeRenderer(canvas.GetGameObject());
    MakeRenderer(canvas.GetGameObject());
    ASSERT_TRUE(canvas.UpdateCanvas(false));
    ASSERT_NE(nullptr, canvas.GetBatchData().batchJobFence.group) << "the batches are scheduled";

    GameObjectUtility::DestroyObjectFully(&renderer.GetGameObject());
    EXPECT_EQ(nullptr, canvas.GetBatchData().batchJobFence.group) << "waited for before the geometry went";
}

// A nested canvas takes one place at its first renderer; the walk does not go below it.
TEST_F(CanvasUpdateTests, NestedCanvasesTakeThePlaceOfTheirFirstRenderer)
{
    UI::Canvas& root = MakeCanvas();
    UI::Canvas& a = MakeCanvas(&root.GetGameObject());
    UI::Canvas& b = MakeCanvas(&root.GetGameObject());
    UI::Canvas& empty = MakeCanvas(&root.GetGameObject());
    UI::CanvasRenderer& own = MakeRenderer(root.GetGameObject());
    UI::CanvasRenderer& inA = MakeRenderer(a.GetGameObject());
    MakeRenderer(a.GetGameObject());
    UI::CanvasRenderer& inB = MakeRenderer(b.GetGameObject());
    MakeRenderer(empty.GetGameObject()).GetGameObject().SetActive(false);
    b.GetGameObject().GetTransformPtr()->SetAsFirstSibling();
    own.GetGameObject().GetTransformPtr()->MoveToSiblingIndex(1);
    ASSERT_EQ((std::vector<UI::Canvas*>{ &a, &b, &empty }), root.GetNestedCanvases()) << "registered in creation order";

    ASSERT_TRUE(root.UpdateCanvas(false));
    EXPECT_EQ((std::vector<UI::Canvas*>{ &b, &a, &empty }), root.GetNestedCanvases()) << "in the order of their first renderers; one without any last";
    CanvasSlotList& slots = root.GetSlotList();
    ASSERT_EQ(3, slots.GetSlotCount()) << "b's place, the root's renderer, a's place; none for the empty canvas";
    EXPECT_TRUE(slots.GetSlot(0).nestedCanvasMarker);
    EXPECT_EQ(1, SlotOf(own.GetMainSlot()));
    EXPECT_TRUE(slots.GetSlot(2).nestedCanvasMarker);
    EXPECT_EQ(-1.0f, empty.GetOrderInParent());
    EXPECT_EQ(0, SlotOf(inB.GetMainSlot())) << "b's renderers are in b's own list";
    EXPECT_EQ(&b.GetSlotList(), inB.GetMainSlot().list);

    // The place covers the nested canvas's rectangle in canvas space.
    const CanvasRenderSlot& place = slots.GetSlot(0);
    const Rectf rect = static_cast<UI::RectTransform*>(b.GetGameObject().GetTransformPtr())->GetRect();
    EXPECT_FLOAT_EQ(rect.width, place.canvasBoundsMax.x - place.canvasBoundsMin.x);
    EXPECT_FLOAT_EQ(rect.height, place.canvasBoundsMax.y - place.canvasBoundsMin.y);

    // Depths run through the nested canvases where they are placed: b's renderer, the root's,
    // then a's two.
    EXPECT_EQ(0, inB.GetAbsoluteDepth());
    EXPECT_EQ(1, own.GetAbsoluteDepth());
    EXPECT_EQ(2, inA.GetAbsoluteDepth());
}

TEST_F(CanvasUpdateTests, ACanvasUnderATransparentGroupBuildsNothingButKeepsItsSlots)
{
    UI::Canvas& canvas = MakeCanvas();
    MakeRenderer(canvas.GetGameObject());
    MakeRenderer(canvas.GetGameObject());
    UI::CanvasGroup& group = *static_cast<UI::CanvasGroup*>(GameObjectUtility::AddComponent(canvas.GetGameObject(), UI::CanvasGroup::GetTypeStatic()));
    ASSERT_TRUE(canvas.UpdateCanvas(false));
    canvas.CompleteJobs();
    EXPECT_EQ(1, int(canvas.GetBatchData().batches.size())) << "two quads of one material";
    Vector3f min, max;
    canvas.GetBounds(min, max);
    EXPECT_EQ(Vector3f(10, 10, 0), max - min);

    group.SetAlpha(0);
    ASSERT_TRUE(canvas.UpdateCanvas(false));
    canvas.CompleteJobs();
    EXPECT_EQ(0.0f, canvas.GetCanvasAlpha());
    EXPECT_TRUE(canvas.GetBatchData().batches.empty());
    EXPECT_EQ(2, canvas.GetSlotList().GetSlotCount());
    canvas.GetBounds(min, max);
    EXPECT_EQ(Vector3f::infinity, min) << "nothing drawn, nothing bounded";
}

TEST_F(CanvasUpdateTests, TheBucketSizeComesFromTheRectsLargerSide)
{
    // A canvas always gains a rect transform on a game object: only a loose one has none.
    UI::Canvas& withoutRect = *CreateObjectFromCode<UI::Canvas>();
    m_Objects.push_back(withoutRect.GetInstanceID());
    EXPECT_EQ(120, withoutRect.GetBucketSizeInPixels());

    UI::Canvas& world = MakeCanvas(nullptr, UI::kWorldSpace);
    static_cast<UI::RectTransform*>(world.GetGameObject().GetTransformPtr())->SetSizeDelta(Vector2f(800, -600));
    UI::CanvasStoredValues values;
    values.sortingBucketNormalizedSize = 0.5f;
    world.SetStoredValues(values);
    EXPECT_EQ(400, world.GetBucketSizeInPixels());
    values.sortingBucketNormalizedSize = 0;
    world.SetStoredValues(values);
    EXPECT_EQ(80, world.GetBucketSizeInPixels()) << "0 is the default factor 0.1";
    values.sortingBucketNormalizedSize = 0.0001f;
    world.SetStoredValues(values);
    EXPECT_EQ(1, world.GetBucketSizeInPixels()) << "at least one pixel";

    EXPECT_EQ(2147483520, UI::CanvasBucketSize(3e38f, 1));
    EXPECT_EQ(2147483520, UI::CanvasBucketSize(std::nanf(""), 1));
    EXPECT_EQ(12, UI::CanvasBucketSize(-120.9f, 0.1f));
}

// The frame's update walks the listed canvases by ID: a receiver of a renderer's dimensions
// message destroying its canvas mid-update leaves the others to update.
TEST_F(CanvasUpdateTests, TheManagersUpdateSurvivesACanvasDestroyedByAMessage)
{
    UI::Canvas& doomed = MakeCanvas();
    UI::CanvasStoredValues values;
    values.renderMode = UI::kScreenSpaceOverlay;
    values.pixelPerfect = true;
    doomed.SetStoredValues(values);
    UI::CanvasRenderer& moved = MakeRenderer(doomed.GetGameObject());
    GameObjectUtility::AddComponent(moved.GetGameObject(), CanvasDimensionsReceiver::GetTypeStatic());
    UI::Canvas& other = MakeCanvas();
    UI::CanvasRenderer& survivor = MakeRenderer(other.GetGameObject());
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    ASSERT_EQ(0, SlotOf(moved.GetMainSlot()));

    const int32_t doomedID = doomed.GetInstanceID();
    GameObject* doomedObject = &doomed.GetGameObject();
    CanvasDimensionsReceiver::s_OnMessage = [doomedObject](CanvasDimensionsReceiver&) { GameObjectUtility::DestroyObjectFully(doomedObject); };
    moved.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(5, 0, 0));
    other.SetDirty();
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    CanvasDimensionsReceiver::s_OnMessage = nullptr;
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
    EXPECT_EQ((std::vector<UI::Canvas*>{ &other }), UI::GetCanvasManagerPtr()->GetCanvases());
    EXPECT_EQ(0, SlotOf(survivor.GetMainSlot())) << "the canvas after it was updated";
}
