// Probe-anchor references: a registered renderer holds exactly one reference on its anchor in
// the installed registry, moved by the setter and by a load, dropped when it leaves the scene,
// also when a visibility handler destroys it on the way out.
#include "Runtime/Graphics/Renderer/ProbeAnchorRegistry.h"

#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererTestTypes.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <map>

namespace RendererProbeAnchorTestsDetail
{
    // Outstanding references by anchor id. A count that falls to zero is erased, so an empty map
    // means that nothing is held.
    std::map<int32_t, int> s_AnchorReferences;

    void CountAddedReference(int32_t id)
    {
        if (id != 0)
            ++s_AnchorReferences[id];
    }

    void CountRemovedReference(int32_t id)
    {
        // A removal with no earlier add creates the entry at -1, which is not erased, so
        // TearDown's check for an empty map reports it.
        if (id != 0 && --s_AnchorReferences[id] == 0)
            s_AnchorReferences.erase(id);
    }

    const ProbeAnchorRegistry kCountingRegistry = { &CountAddedReference, &CountRemovedReference };

    // Swaps the counting registry in for each test and puts the installed one back afterwards. A
    // test has to destroy its renderers before it ends, since TearDown expects no reference left.
    class RendererProbeAnchorTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Installed = GetProbeAnchorRegistry();
            s_AnchorReferences.clear();
            SetProbeAnchorRegistry(&kCountingRegistry);
        }
        void TearDown() override
        {
            SetProbeAnchorRegistry(m_Installed);
            EXPECT_TRUE(s_AnchorReferences.empty()) << "references left behind";
        }
        static int References(int32_t id)
        {
            // Uses find, not operator[], because a lookup that inserted a zero entry would make
            // the map look non-empty.
            auto found = s_AnchorReferences.find(id);
            return found == s_AnchorReferences.end() ? 0 : found->second;
        }

        static constexpr int32_t kAnchorA = 0x3FFF0001;
        static constexpr int32_t kAnchorB = 0x3FFF0002;

    private:
        const ProbeAnchorRegistry* m_Installed = nullptr;
    };

    // Reads stored bytes over a live object and stops before the awake step. The caller runs
    // AwakeFromLoad itself, after which the references are checked.
    void ReadStoredInto(Object& object, Stored& stored)
    {
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        object.TransferStreamRead(reader);
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
    }
}

using namespace RendererProbeAnchorTestsDetail;

TEST_F(RendererProbeAnchorTests, ARegisteredRendererHoldsOneReferenceOnItsCurrentAnchor)
{
    TestRenderer& renderer = MakeTestRenderer();
    renderer.SetProbeAnchor(PPtr<Transform>(kAnchorA));
    EXPECT_EQ(1, References(kAnchorA));
    renderer.SetProbeAnchor(PPtr<Transform>(kAnchorB));
    EXPECT_EQ(0, References(kAnchorA));
    EXPECT_EQ(1, References(kAnchorB));

    renderer.SetEnabled(false);
    EXPECT_EQ(0, References(kAnchorB));
    // Unregistered: the setter only stores the anchor.
    renderer.SetProbeAnchor(PPtr<Transform>(kAnchorA));
    EXPECT_EQ(0, References(kAnchorA));
    // Joining takes the reference for the anchor stored while the renderer was out: A goes from 0
    // to 1 and B stays at 0.
    renderer.SetEnabled(true);
    EXPECT_EQ(1, References(kAnchorA));
    EXPECT_EQ(0, References(kAnchorB));

    renderer.SetProbeAnchor(PPtr<Transform>());
    EXPECT_TRUE(s_AnchorReferences.empty());
    renderer.SetProbeAnchor(PPtr<Transform>(kAnchorB));
    DestroyTestRenderer(renderer);
    EXPECT_EQ(0, References(kAnchorB));
}

TEST_F(RendererProbeAnchorTests, ALoadMovesTheReferenceWithoutTakingAnother)
{
    // A second holder of A makes a wrong release visible: A must fall from 2 to 1, not to 0.
    TestRenderer& other = MakeTestRenderer();
    other.SetProbeAnchor(PPtr<Transform>(kAnchorA));
    TestRenderer& renderer = MakeTestRenderer();
    renderer.SetProbeAnchor(PPtr<Transform>(kAnchorB));
    // Stored while enabled and anchored on B, so a later load brings back both the enabled state
    // and the anchor.
    Stored enabledOnB = StoreObject(renderer);
    renderer.SetProbeAnchor(PPtr<Transform>(kAnchorA));
    ASSERT_EQ(2, References(kAnchorA));

    // Registered throughout: the reference moves from A to B.
    ReadStoredInto(renderer, enabledOnB);
    renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1, References(kAnchorA));
    EXPECT_EQ(1, References(kAnchorB));

    // Unregistered with anchor A, loaded enabled on B: it joins holding B once, and the other
    // renderer's reference on A stays.
    renderer.SetEnabled(false);
    // Only the other renderer holds A here, so A stays at 1 through the setter and the load, while
    // B goes from 0 to 1.
    renderer.SetProbeAnchor(PPtr<Transform>(kAnchorA));
    ReadStoredInto(renderer, enabledOnB);
    renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_EQ(1, References(kAnchorA));
    EXPECT_EQ(1, References(kAnchorB));

    DestroyTestRenderer(renderer);
    DestroyTestRenderer(other);
}

TEST_F(RendererProbeAnchorTests, ARendererDestroyedByItsInvisibleMessageStillLetsGo)
{
    TestRenderer& renderer = MakeTestRenderer();
    renderer.SetProbeAnchor(PPtr<Transform>(kAnchorA));
    VisibleIndexList lists[2];
    // List 1 counts from the first dynamic node. The static part is empty, so a scene handle
    // serves as the index unchanged.
    int32_t handle = renderer.GetSceneHandle();
    lists[1].indices = &handle;
    lists[1].count = 1;
    lists[1].capacity = 1;
    // Puts the renderer in a visible period, so that leaving the scene has an invisible message to
    // send.
    GetCullingDoneCallbacks().Invoke(lists, 2);
    ASSERT_EQ(1u, renderer.events.size());

    renderer.onEvent = [](TestRenderer& self, int kind) {
        if (kind == kRendererBecameInvisibleEvent)
            DestroyTestRenderer(self);
    };
    // The handler destroys the renderer inside this call, so the reference is dead afterwards and
    // only the counts may be read.
    renderer.SetEnabled(false);
    EXPECT_EQ(0, References(kAnchorA));
}
