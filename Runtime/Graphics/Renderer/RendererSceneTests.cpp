/*
 * Drives the global RendererScene through test renderers and checks node ownership, queued changes
 * and visibility messages. Enabling, disabling or destroying a renderer adds or removes its node,
 * or queues the change while the scene is locked. CullAndSee stands in for a culling pass: the
 * callbacks lead to NotifyVisible, and the renderers record the messages they get in their events.
 * NotifyInvisible then ages the marks and applies the queue, as the next frame would. The scene is
 * shared between tests, so node counts are compared with a starting value and each test destroys
 * what it made.
 */
#include "Runtime/Graphics/Renderer/RendererScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/RendererTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace RendererSceneTestsDetail
{
    // Visible lists as a culling pass hands them over: list 0 static (empty here), list 1
    // dynamic.
    struct VisibleLists
    {
        // Owns the memory that lists[1] points into, so it must stay unchanged while the lists are
        // in use.
        std::vector<int32_t> dynamicIndices;
        VisibleIndexList lists[2];

        explicit VisibleLists(std::vector<int32_t> indices) : dynamicIndices(std::move(indices))
        {
            lists[1].indices = dynamicIndices.data();
            lists[1].count = int32_t(dynamicIndices.size());
            lists[1].capacity = lists[1].count;
        }
    };

    // Runs one culling pass that saw the given nodes. Messages are sent before it returns, while
    // the local index vector is still alive.
    void CullAndSee(std::vector<int32_t> indices)
    {
        VisibleLists visible(std::move(indices));
        GetCullingDoneCallbacks().Invoke(visible.lists, 2);
    }

    // Holds the scene locked for a block. The destructor only lowers the lock count; queued
    // changes wait until the test calls ApplyPendingAddRemove.
    struct Locked
    {
        Locked() { GetRendererScene().SetPreventAddRemoveRenderer(true); }
        ~Locked() { GetRendererScene().SetPreventAddRemoveRenderer(false); }
    };
}

using namespace RendererSceneTestsDetail;

TEST(RendererSceneTests, EnabledRendererOfAnActiveObjectOwnsOneNode)
{
    RendererScene& scene = GetRendererScene();
    const int32_t before = scene.GetNodeCount();
    TestRenderer& renderer = MakeTestRenderer();
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_EQ(before + 1, scene.GetNodeCount());
    EXPECT_EQ(0, scene.GetStaticNodeCount());
    const SceneNode& node = scene.GetAllNodes()[renderer.GetSceneHandle()];
    EXPECT_EQ(static_cast<BaseRenderer*>(&renderer), node.renderer);
    EXPECT_EQ(-1, node.occlusionIndex);
    // The shift alone yields the mode, without a mask, so no other flag may sit above the shadow
    // casting bits.
    EXPECT_EQ(1u, node.lodWord >> SceneNode::kShadowCastingShift);
    EXPECT_EQ(1, node.dynamicOccludee);
    EXPECT_FALSE(node.WantsWillRenderObject());

    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(before, scene.GetNodeCount());
    renderer.SetEnabled(true);
    EXPECT_TRUE(renderer.IsInScene());
    // The mode changes while the renderer is registered, so the setter has to update the existing
    // node too.
    renderer.SetShadowCastingMode(3);
    EXPECT_EQ(3u, scene.GetNode(renderer.GetSceneHandle()).lodWord >> SceneNode::kShadowCastingShift);
    DestroyTestRenderer(renderer);
    EXPECT_EQ(before, scene.GetNodeCount());
}

TEST(RendererSceneTests, InactiveGameObjectKeepsItsRendererOutUntilActivated)
{
    TestRenderer& renderer = MakeTestRenderer(false);
    EXPECT_FALSE(renderer.IsInScene());
    // Toggling the enabled flag must not let the renderer join while its game object is inactive.
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    renderer.GetGameObject().SetActive(true);
    EXPECT_TRUE(renderer.IsInScene());
    renderer.GetGameObject().SetActive(false);
    EXPECT_FALSE(renderer.IsInScene());
    DestroyTestRenderer(renderer);
}

TEST(RendererSceneTests, RemovalMovesTheLastNodeIntoTheHole)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = MakeTestRenderer();
    TestRenderer& b = MakeTestRenderer();
    TestRenderer& c = MakeTestRenderer();
    const int32_t handleA = a.GetSceneHandle();
    // Marks c's box so the check below can tell that the box moved along with the node. With n
    // nodes before, a, b and c take n, n+1 and n+2; removing a copies slot n+2 into n and leaves b
    // last.
    scene.GetBoundingBoxes()[c.GetSceneHandle()] = AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    a.SetEnabled(false);
    EXPECT_EQ(handleA, c.GetSceneHandle());
    EXPECT_EQ(static_cast<BaseRenderer*>(&c), scene.GetAllNodes()[handleA].renderer);
    EXPECT_EQ(Vector3f(5, 0, 0), scene.GetBoundingBoxes()[handleA].GetCenter());
    // The last node only shrinks the arrays.
    const int32_t count = scene.GetNodeCount();
    ASSERT_EQ(count - 1, b.GetSceneHandle() > c.GetSceneHandle() ? b.GetSceneHandle() : c.GetSceneHandle());
    TestRenderer& last = b.GetSceneHandle() == count - 1 ? b : c;
    TestRenderer& other = &last == &b ? c : b;
    const int32_t otherHandle = other.GetSceneHandle();
    // Here the removed handle is the last one, so nothing is copied and the other renderer keeps
    // its handle.
    last.SetEnabled(false);
    EXPECT_EQ(count - 1, scene.GetNodeCount());
    EXPECT_EQ(otherHandle, other.GetSceneHandle());
    DestroyTestRenderer(a);
    DestroyTestRenderer(b);
    DestroyTestRenderer(c);
}

TEST(RendererSceneTests, InvalidHandleIsReportedAndChangesNothing)
{
    RendererScene& scene = GetRendererScene();
    const int32_t count = scene.GetNodeCount();
    TestLogCapture log;
    // The node count is the first handle past the end, and -1 is what a renderer holds while its
    // addition is queued.
    EXPECT_EQ(nullptr, scene.RemoveRenderer(count));
    EXPECT_EQ(nullptr, scene.RemoveRenderer(-1));
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Invalid SceneHandle", log.Messages()[0]);
    // The log names the path set by TRELM_LOG_SOURCE, not the folder the source is in.
    EXPECT_NE(std::string::npos, log.Files()[0].find("Runtime/Camera/RendererScene"));
    EXPECT_EQ(count, scene.GetNodeCount());
}

TEST(RendererSceneTests, EnableThenDisableInOneLockedPeriodAddsNothing)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& renderer = MakeTestRenderer();
    renderer.SetEnabled(false);
    const int32_t count = scene.GetNodeCount();
    TestLogCapture log;
    {
        Locked lock;
        renderer.SetEnabled(true);
        EXPECT_EQ(-1, renderer.GetSceneHandle());
        EXPECT_EQ(1u, scene.GetPendingAddCount());
        // The renderer has no handle yet, so its queued addition is cancelled. Passing -1 to
        // RemoveRenderer would log an error, which the empty log below rules out.
        renderer.SetEnabled(false);
    }
    scene.ApplyPendingAddRemove();
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(count, scene.GetNodeCount());
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(0u, scene.GetPendingAddCount());
    DestroyTestRenderer(renderer);
}

TEST(RendererSceneTests, DisableThenEnableInOneLockedPeriodEndsWithAValidHandle)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& keep = MakeTestRenderer();
    TestRenderer& renderer = MakeTestRenderer();
    const int32_t count = scene.GetNodeCount();
    TestLogCapture log;
    {
        Locked lock;
        renderer.SetEnabled(false);
        // Only marked: the arrays keep their size while locked.
        EXPECT_EQ(count, scene.GetNodeCount());
        EXPECT_EQ(1u, scene.GetPendingRemoveCount());
        renderer.SetEnabled(true);
        // Queued twice: the removal is queued once.
        renderer.SetEnabled(false);
        renderer.SetEnabled(true);
        EXPECT_EQ(1u, scene.GetPendingRemoveCount());
    }
    // The removal runs before the addition here. The old node goes, then the renderer joins again
    // with a new one, so the count ends where it began.
    scene.ApplyPendingAddRemove();
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(count, scene.GetNodeCount());
    ASSERT_TRUE(renderer.IsInScene());
    ASSERT_TRUE(keep.IsInScene());
    EXPECT_EQ(static_cast<BaseRenderer*>(&renderer), scene.GetAllNodes()[renderer.GetSceneHandle()].renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(&keep), scene.GetAllNodes()[keep.GetSceneHandle()].renderer);
    // The removal mark belonged to the old node. If it had carried over, the visibility walks
    // would skip this renderer.
    EXPECT_FALSE(scene.GetAllNodes()[renderer.GetSceneHandle()].IsRemovedWhileLocked());
    DestroyTestRenderer(renderer);
    DestroyTestRenderer(keep);
}

TEST(RendererSceneTests, BecameVisibleOnceAndInvisibleInTheNextEarlyUpdate)
{
    RendererScene& scene = GetRendererScene();
    // Two passes clear marks left by earlier tests: the first turns "this frame" into "last
    // frame", the second sends the invisible messages and zeroes the bytes.
    scene.NotifyInvisible();
    scene.NotifyInvisible();
    TestRenderer& renderer = MakeTestRenderer();
    const int32_t handle = renderer.GetSceneHandle();

    // Two frames in view, seen by two cameras in the first.
    CullAndSee({ handle });
    // The first pass set the sent flag, so the byte no longer equals the plain seen mark and this
    // pass sends nothing.
    CullAndSee({ handle });
    EXPECT_TRUE(renderer.IsVisibleInScene());
    scene.NotifyInvisible();
    // The byte now holds both the last-frame and this-frame marks, so the renderer counts as still
    // visible.
    CullAndSee({ handle });
    EXPECT_EQ(std::vector<int>({ kRendererBecameVisibleEvent }), renderer.events);

    // Culled in the next frame: invisible in the early update after it.
    scene.NotifyInvisible();
    EXPECT_EQ(std::vector<int>({ kRendererBecameVisibleEvent }), renderer.events);
    // Only the last-frame mark remains, which is the exact value NotifyInvisible looks for;
    // afterwards the byte is zero.
    scene.NotifyInvisible();
    EXPECT_EQ(std::vector<int>({ kRendererBecameVisibleEvent, kRendererBecameInvisibleEvent }), renderer.events);
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_EQ(0, scene.GetVisibilityBytes()[handle]);

    // Leaving the scene ends a visible period.
    CullAndSee({ handle });
    renderer.SetEnabled(false);
    EXPECT_EQ(kRendererBecameInvisibleEvent, renderer.events.back());
    // The second visible period adds one message of each kind to the two already recorded.
    EXPECT_EQ(4u, renderer.events.size());
    DestroyTestRenderer(renderer);
}

TEST(RendererSceneTests, VisibilityHandlersMayDisableAndDestroyRenderers)
{
    RendererScene& scene = GetRendererScene();
    scene.NotifyInvisible();
    // New nodes go at the end and NotifyVisible walks by handle, so first's handler runs before
    // the other two are reached.
    TestRenderer& first = MakeTestRenderer();
    TestRenderer* second = &MakeTestRenderer();
    TestRenderer& third = MakeTestRenderer();
    const int32_t count = scene.GetNodeCount();
    // The first handler destroys the second renderer and disables the third; the locked scene
    // only marks them, and neither gets a message.
    first.onEvent = [&](TestRenderer&, int kind) {
        if (kind != kRendererBecameVisibleEvent)
            return;
        DestroyTestRenderer(*second);
        second = nullptr;
        third.SetEnabled(false);
        third.SetEnabled(true);
        third.SetEnabled(false);
    };
    // Would destroy third if a message still reached it; the check for empty events shows that
    // none did.
    third.onEvent = [](TestRenderer& self, int kind) {
        if (kind == kRendererBecameVisibleEvent)
            DestroyTestRenderer(self);
    };
    std::vector<int32_t> all;
    for (TestRenderer* renderer : { &first, second, &third })
        all.push_back(renderer->GetSceneHandle());
    std::sort(all.begin(), all.end());
    CullAndSee(all);
    EXPECT_EQ(nullptr, second);
    EXPECT_TRUE(third.events.empty());
    EXPECT_EQ(count, scene.GetNodeCount());
    // Applies both queued removals. They run from the highest handle down, so a node moved into a
    // hole is never one still waiting for removal.
    scene.NotifyInvisible();
    EXPECT_EQ(count - 2, scene.GetNodeCount());
    EXPECT_FALSE(third.IsInScene());
    EXPECT_TRUE(first.IsInScene());
    EXPECT_EQ(static_cast<BaseRenderer*>(&first), scene.GetAllNodes()[first.GetSceneHandle()].renderer);
    first.onEvent = nullptr;
    DestroyTestRenderer(first);
    DestroyTestRenderer(third);
}

TEST(RendererSceneTests, RendererDestroyedWhileItsJoinIsQueuedIsForgotten)
{
    RendererScene& scene = GetRendererScene();
    const int32_t count = scene.GetNodeCount();
    {
        Locked lock;
        TestRenderer& renderer = MakeTestRenderer();
        EXPECT_EQ(-1, renderer.GetSceneHandle());
        // The queued entry must drop its pointer here, or applying the queue would call into a
        // destroyed renderer.
        DestroyTestRenderer(renderer);
    }
    scene.ApplyPendingAddRemove();
    EXPECT_EQ(count, scene.GetNodeCount());
}

TEST(RendererSceneTests, VisibilityMessagesReachExactlyTheRenderersThatChanged)
{
    RendererScene& scene = GetRendererScene();
    scene.NotifyInvisible();
    scene.NotifyInvisible();
    // 21 nodes: whole runs of eight and a tail, seen at the runs' first and last places.
    std::vector<TestRenderer*> renderers;
    for (int i = 0; i < 21; ++i)
        renderers.push_back(&MakeTestRenderer());
    auto handles = [&](std::vector<int> picked) {
        std::vector<int32_t> result;
        for (int i : picked)
            result.push_back(renderers[size_t(i)]->GetSceneHandle());
        std::sort(result.begin(), result.end());
        return result;
    };
    // Covers each case: 0, 8 and 16 are seen only in the first frame, 1 and 9 only in the second,
    // 7, 15 and 20 in both, and the rest in neither.
    const std::vector<int> first{ 0, 7, 8, 15, 16, 20 };
    const std::vector<int> second{ 1, 7, 9, 15, 20 };
    CullAndSee(handles(first));
    scene.NotifyInvisible();
    CullAndSee(handles(second));
    // Sends the invisible message to 0, 8 and 16; the next call sends it to those seen in the
    // second frame.
    scene.NotifyInvisible();
    scene.NotifyInvisible();
    for (int i = 0; i < 21; ++i)
    {
        const bool inFirst = std::count(first.begin(), first.end(), i) != 0;
        const bool inSecond = std::count(second.begin(), second.end(), i) != 0;
        // Built in the order the messages are sent. Renderer 7, seen in both frames, expects one
        // visible and one invisible message, not two pairs.
        std::vector<int> expected;
        if (inFirst)
            expected.push_back(kRendererBecameVisibleEvent);
        if (inFirst && !inSecond)
            expected.push_back(kRendererBecameInvisibleEvent);
        if (inSecond && !inFirst)
            expected.push_back(kRendererBecameVisibleEvent);
        if (inSecond)
            expected.push_back(kRendererBecameInvisibleEvent);
        EXPECT_EQ(expected, renderers[size_t(i)]->events) << "renderer " << i;
    }
    for (TestRenderer* renderer : renderers)
        DestroyTestRenderer(*renderer);
}
