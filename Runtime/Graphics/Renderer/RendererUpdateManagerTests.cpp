/*
 * Checks that the update manager hands changed transforms, and only those, to the callbacks of a
 * renderer kind registered by the fixture. The callbacks add to a Counts object reached through
 * the static s_Counts, which points at the running fixture's member and is null between tests. The
 * fixture registers the kind, drains pending changes with one UpdateAll and zeroes what that
 * counted, so a test's numbers come from its own renderers. Tests read the results without
 * locking, because an update returns after its jobs have ended.
 */
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

// A renderer of a kind no engine renderer uses, whose row the tests fill with counting
// callbacks.
class CountingRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(CountingRenderer, Renderer)
public:
    static constexpr RendererType kKind = kRendererVFX;
    explicit CountingRenderer(MemLabelId label) : Renderer(label, kKind) {}

protected:
    // Protected, so a test can neither put a renderer on the stack nor delete it directly;
    // destroying its game object is what ends it.
    ~CountingRenderer() override {}
};
TRELM_IMPLEMENT_OBJECT_CLASS(CountingRenderer)

void RegisterUpdateManagerTestTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<CountingRenderer>("CountingRenderer", "", "Tests", TestClassIDs::kGraphics + 2));
}

namespace RendererUpdateManagerTestsDetail
{
    // The prepare and finish counts are plain integers because those callbacks run on the main
    // thread. The changed callback runs on several workers at once, so its total is atomic and the
    // two vectors are filled under the lock.
    struct Counts
    {
        int prepareBatch = 0;
        int prepareSingle = 0;
        int finish = 0;
        std::atomic<int> changed{ 0 };
        std::mutex lock;
        std::vector<TransformAccess> handed;
        std::vector<void*> userData;
    };
    Counts* s_Counts = nullptr;
    // Only its address matters: finding it in the changed callback's data proves that the data
    // came from one of the prepare callbacks.
    int s_Marker = 0;

    // The row stays registered after the fixture: later updates find no counts.
    RendererUpdateData PrepareBatch(void*, MemLabelId)
    {
        if (s_Counts != nullptr)
            ++s_Counts->prepareBatch;
        RendererUpdateData data;
        data.userData = &s_Marker;
        return data;
    }
    RendererUpdateData PrepareSingle(void*, Renderer&, MemLabelId)
    {
        if (s_Counts != nullptr)
            ++s_Counts->prepareSingle;
        RendererUpdateData data;
        data.userData = &s_Marker;
        return data;
    }
    void Finish(RendererUpdateData&, MemLabelId)
    {
        if (s_Counts != nullptr)
            ++s_Counts->finish;
    }
    // Job workers, several at a time.
    void Changed(RendererUpdateData& data, int, const TransformAccess* accesses, const uint64_t*, int count)
    {
        if (s_Counts == nullptr)
            return;
        // Adds the size of the whole batch, so changed counts transforms and not calls: one call
        // with 20 accesses adds 20.
        s_Counts->changed += count;
        // push_back may reallocate, so workers append one at a time. Both pushes happen under the
        // same lock, which keeps entry i of the two vectors in step until a test clears one of
        // them.
        std::lock_guard<std::mutex> guard(s_Counts->lock);
        for (int i = 0; i < count; ++i)
        {
            s_Counts->handed.push_back(accesses[i]);
            s_Counts->userData.push_back(data.userData);
        }
    }

    class RendererUpdateManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Set before the update below, whose callbacks already write through it; what they
            // record is wiped afterwards.
            s_Counts = &m_Counts;
            // An extra mask of 0 leaves the kind interested through its own system bit alone.
            RendererUpdateManager::Get().RegisterRendererType(CountingRenderer::kKind, 0, &Changed, &PrepareBatch, &PrepareSingle, &Finish);
            // Whatever earlier tests left raised.
            RendererUpdateManager::Get().UpdateAll(nullptr);
            m_Counts.prepareBatch = m_Counts.finish = 0;
            m_Counts.changed = 0;
            m_Counts.handed.clear();
            m_Counts.userData.clear();
        }
        // The fixture and its counts die after the test while the kind stays registered, so the
        // pointer is dropped here to keep later callbacks off freed memory.
        void TearDown() override { s_Counts = nullptr; }

        // The transform is added and the object activated before the renderer, so the renderer
        // joins the scene as it is added and is already marked for the next update. The caller
        // destroys the game object at the end of the test.
        CountingRenderer& MakeRenderer()
        {
            GameObject& gameObject = *CreateObjectFromCode<GameObject>();
            GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
            gameObject.SetActive(true);
            return *static_cast<CountingRenderer*>(GameObjectUtility::AddComponent(gameObject, CountingRenderer::GetTypeStatic()));
        }

        Counts m_Counts;
    };
}

using namespace RendererUpdateManagerTestsDetail;

TEST_F(RendererUpdateManagerTest, OnlyChangedTransformsAreHandedOut)
{
    CountingRenderer& moved = MakeRenderer();
    CountingRenderer& still = MakeRenderer();
    RendererUpdateManager& manager = RendererUpdateManager::Get();
    // Joining the scene marks both.
    manager.UpdateAll(nullptr);
    // One prepare and one finish serve the whole kind, however many renderers changed; the two
    // renderers show up in the changed count.
    EXPECT_EQ(1, m_Counts.prepareBatch);
    EXPECT_EQ(1, m_Counts.finish);
    EXPECT_EQ(2, m_Counts.changed.load());
    EXPECT_TRUE(manager.IsRendererUpToDate(moved));

    m_Counts.changed = 0;
    m_Counts.handed.clear();
    moved.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(1, 2, 3));
    EXPECT_FALSE(manager.IsRendererUpToDate(moved));
    EXPECT_TRUE(manager.IsRendererUpToDate(still));
    manager.UpdateAll(nullptr);
    // An assert, not an expectation, because the lines below index element 0.
    ASSERT_EQ(1, m_Counts.changed.load());
    // Hierarchy and index together identify a transform, so both must match to show that the moved
    // one was handed out.
    const TransformAccess access = moved.GetGameObject().GetTransformPtr()->GetTransformAccess();
    EXPECT_EQ(access.hierarchy, m_Counts.handed[0].hierarchy);
    EXPECT_EQ(access.index, m_Counts.handed[0].index);
    EXPECT_EQ(&s_Marker, m_Counts.userData[0]);

    // Nothing moved: prepared and finished, nothing handed out.
    m_Counts.changed = 0;
    manager.UpdateAll(nullptr);
    EXPECT_EQ(0, m_Counts.changed.load());
    // The prepare and finish counts are not reset within the test: joining, moving and the idle
    // update make 1 + 1 + 1 = 3.
    EXPECT_EQ(3, m_Counts.prepareBatch);
    EXPECT_EQ(3, m_Counts.finish);
    GameObjectUtility::DestroyObjectFully(&moved.GetGameObject());
    GameObjectUtility::DestroyObjectFully(&still.GetGameObject());
}

TEST_F(RendererUpdateManagerTest, SingleUpdateRunsOnceAndTheNextBatchSkipsTheRenderer)
{
    CountingRenderer& renderer = MakeRenderer();
    RendererUpdateManager& manager = RendererUpdateManager::Get();
    manager.UpdateAll(nullptr);
    m_Counts.changed = 0;

    // Up to date: no callback.
    manager.UpdateSingleRenderer(renderer, nullptr);
    EXPECT_EQ(0, m_Counts.prepareSingle);
    EXPECT_EQ(0, m_Counts.changed.load());

    // The update above has already added a finish, so the single update is measured against this
    // baseline.
    const int finishes = m_Counts.finish;
    renderer.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(4, 0, 0));
    (void)renderer.GetWorldBounds();
    // Asking for the bounds of a moved renderer is what triggers the single update; the test does
    // not call it directly here.
    EXPECT_EQ(1, m_Counts.prepareSingle);
    EXPECT_EQ(1, m_Counts.changed.load());
    EXPECT_EQ(finishes + 1, m_Counts.finish);
    EXPECT_TRUE(manager.IsRendererUpToDate(renderer));
    manager.UpdateAll(nullptr);
    // Still 1: the single update consumed the change, so the batch finds nothing left for this
    // renderer.
    EXPECT_EQ(1, m_Counts.changed.load());
    GameObjectUtility::DestroyObjectFully(&renderer.GetGameObject());
}

TEST_F(RendererUpdateManagerTest, RendererOutsideTheSceneIsUpdatedWithoutItsKindsData)
{
    CountingRenderer& renderer = MakeRenderer();
    RendererUpdateManager& manager = RendererUpdateManager::Get();
    manager.UpdateAll(nullptr);
    // Out of the scene the kind's system loses interest; marked by hand it is still updated.
    renderer.SetEnabled(false);
    // False here for lack of interest, not because a change is pending.
    EXPECT_FALSE(manager.IsRendererUpToDate(renderer));
    const TransformAccess access = renderer.GetGameObject().GetTransformPtr()->GetTransformAccess();
    // Marking raises the change only for interested systems, so without this line the mark would
    // not reach the kind.
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, manager.GetSystemIndex(CountingRenderer::kKind), true);
    manager.MarkRendererChanged(renderer);
    // Drops the entry from joining the scene, so that the single update's is the only one.
    m_Counts.userData.clear();
    manager.UpdateSingleRenderer(renderer, nullptr);
    ASSERT_EQ(1u, m_Counts.userData.size());
    // PrepareSingle would have stored the marker's address, so null shows that it was bypassed.
    EXPECT_EQ(nullptr, m_Counts.userData[0]);
    // Puts the interest back as disabling left it before the object is destroyed.
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, manager.GetSystemIndex(CountingRenderer::kKind), false);
    GameObjectUtility::DestroyObjectFully(&renderer.GetGameObject());
}
