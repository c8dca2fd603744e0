// The tree prefetch reads only live playables: a stale handle (its playable deleted and the node
// given to another), a destroyed playable still pending and a loop in the graph are walked for
// many steps under the address sanitizer without reading freed memory or running on.

#include "Runtime/Director/Core/DirectorTestTypes.h"

#include "Runtime/Director/Core/PlayableTreePrefetch.h"

namespace
{
class PlayableTreePrefetchTests : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        m_Graph = MakeGraph(&m_Output);
    }
    Playable* Make() { return m_Graph->CreatePlayable<Playable>(0); }
    void Walk(PlayableTreePrefetch& trees, const PlayableHandle& handle)
    {
        for (int i = 0; i < 3 * PlayableTreePrefetch::kDepth; ++i)
        {
            trees.Step();
            trees.Start(handle);
        }
    }

    PlayableGraph* m_Graph = nullptr;
    RecordingOutput* m_Output = nullptr;
};

TEST_F(PlayableTreePrefetchTests, StaleHandlesDestroyedPlayablesAndLoopsAreWalkedSafely)
{
    PlayableTreePrefetch trees;
    // A deleted playable's handle, its node back in the pool, then given to a new playable.
    Playable* gone = Make();
    const PlayableHandle stale = gone->GetHandle();
    m_Graph->DestroyPlayable(stale);
    Director().FlushPendingChanges();
    Walk(trees, stale);
    Playable* reused = Make();
    ASSERT_EQ(stale.node, reused->GetHandle().node);
    Walk(trees, stale);

    // A mixer over a destroyed input that is still pending.
    Playable* mixer = Make();
    Playable* pending = Make();
    ASSERT_TRUE(PlayableGraph::Connect(pending, 0, mixer, -1));
    m_Graph->DestroyPlayable(pending->GetHandle());
    Walk(trees, mixer->GetHandle());

    // Two playables feeding each other, and the null handle.
    Playable* a = Make();
    Playable* b = Make();
    ASSERT_TRUE(PlayableGraph::Connect(a, 0, b, -1));
    ASSERT_TRUE(PlayableGraph::Connect(b, 0, a, -1));
    Walk(trees, a->GetHandle());
    Walk(trees, PlayableHandle::Null());
    Director().FlushPendingChanges();
    EXPECT_EQ(4, m_Graph->GetPlayableCount());
}
} // namespace
