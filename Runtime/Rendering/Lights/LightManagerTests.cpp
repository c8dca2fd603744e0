// The light list: newest first, no duplicates, listeners told of every change, and the moved
// lights recomputed once per update through the transform-change system.
#include "Runtime/Rendering/Lights/LightManager.h"

#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // A list entry with no light component behind it: AsLight keeps its null default and the
    // transform is borrowed, so several entries may share one. Nothing unlinks an entry when it is
    // destroyed, so each test removes its lights before they go out of scope.
    class TestLight final : public LightListEntry
    {
    public:
        explicit TestLight(Transform* transform) : m_Transform(transform) {}
        Transform* GetLightTransform() override { return m_Transform; }
        void RecalculateTransformData() override
        {
            // Counted before the hook runs, so the count holds whatever the hook does to other
            // lights.
            ++recalculations;
            if (onRecalculate)
                onRecalculate(*this);
        }

        int recalculations = 0;
        std::function<void(TestLight&)> onRecalculate;

    private:
        Transform* m_Transform;
    };

    class RecordingListener final : public LightListener
    {
    public:
        void OnLightAdded(LightListEntry&) override { events.push_back("added"); }
        void OnLightRemoved(LightListEntry&) override { events.push_back("removed"); }
        void OnLightChanged(LightListEntry&) override { events.push_back("changed"); }

        std::vector<std::string> events;
    };

    class LightManagerTests : public CameraTestFixture
    {
    protected:
        Transform& MakeTransform(const char* name)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject(name, true, "Transform", nullptr);
            m_MadeIDs.push_back(gameObject.GetInstanceID());
            return *gameObject.GetTransformPtr();
        }

        // Both walks, which must agree; the count with them.
        std::vector<LightListEntry*> Lights()
        {
            std::vector<LightListEntry*> lights, unchanged;
            // This walk goes over a copy of the list and the next over the links themselves.
            // Comparing them, and the size with the count, catches a link or a count that an add
            // or a remove left behind.
            GetLightManager().ForEachLight([&](LightListEntry& light) { lights.push_back(&light); });
            GetLightManager().ForEachLightUnchanged([&](LightListEntry& light) { unchanged.push_back(&light); });
            EXPECT_EQ(lights, unchanged);
            EXPECT_EQ(lights.size(), GetLightManager().GetLightCount());
            return lights;
        }
    };
}

TEST_F(LightManagerTests, LightsAreListedOnceNewestFirstAndListenersHearOfThem)
{
    ASSERT_NE(nullptr, GetLightManagerPtr());
    ASSERT_GE(LightManager::GetSystemTRS(), 0);
    EXPECT_STREQ("LightManager::kSystemTRS", GetTransformChangeDispatch().GetSystemName(LightManager::GetSystemTRS()));
    LightManager& manager = GetLightManager();
    RecordingListener listener;
    manager.AddListener(listener);
    TestLight a(&MakeTransform("A")), b(&MakeTransform("B"));
    manager.AddLight(a);
    manager.AddLight(b);
    // Walked earliest first.
    EXPECT_EQ((std::vector<LightListEntry*>{ &a, &b }), Lights());
    // Adding a listed light moves it: earliest first, a, b becomes b, a. The count stays 2, which
    // Lights() checks, and listeners hear "added" again.
    manager.AddLight(a);
    EXPECT_EQ((std::vector<LightListEntry*>{ &b, &a }), Lights());
    manager.NotifyLightChanged(b);
    manager.RemoveLight(a);
    // The second removal finds the light unlisted: the count must not drop again, yet the
    // listeners are told once more.
    manager.RemoveLight(a);
    EXPECT_FALSE(a.IsListed());
    // The answer needs the light to be listed as well as unmoved, so a removed light gives false
    // even though its transform stayed still.
    EXPECT_FALSE(manager.IsLightTransformUnchanged(a));
    EXPECT_EQ((std::vector<LightListEntry*>{ &b }), Lights());
    manager.RemoveLight(b);
    EXPECT_TRUE(manager.IsEmpty());
    EXPECT_EQ(0u, manager.GetLightCount());
    EXPECT_EQ(nullptr, a.AsLight());
    // Three "added" for a, b and a again; three "removed" for a, a again and b.
    EXPECT_EQ((std::vector<std::string>{ "added", "added", "added", "changed", "removed", "removed", "removed" }), listener.events);
    // The manager keeps the listener's address, so a local listener has to leave before its scope
    // ends.
    manager.RemoveListener(listener);
}

TEST_F(LightManagerTests, AMovedLightIsRecomputedOncePerUpdate)
{
    LightManager& manager = GetLightManager();
    Transform& moving = MakeTransform("Moving");
    Transform& still = MakeTransform("Still");
    TestLight movingLight(&moving), stillLight(&still);
    manager.AddLight(movingLight);
    manager.AddLight(stillLight);
    // Takes up whatever making and adding the lights marked as moved. The counts are then zeroed,
    // so later numbers come from the moves below alone.
    manager.UpdateChangedLights();
    movingLight.recalculations = 0;
    stillLight.recalculations = 0;
    EXPECT_TRUE(manager.IsLightTransformUnchanged(movingLight));

    moving.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // A second move to another place before the update: both are taken up by one recompute, hence
    // the count of 1 below.
    moving.SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    // Asking does not clear the move: the light reads as changed until UpdateChangedLights takes
    // it, while the light on the other transform is unaffected.
    EXPECT_FALSE(manager.IsLightTransformUnchanged(movingLight));
    EXPECT_TRUE(manager.IsLightTransformUnchanged(stillLight));
    manager.UpdateChangedLights();
    EXPECT_EQ(1, movingLight.recalculations);
    EXPECT_EQ(0, stillLight.recalculations);
    EXPECT_TRUE(manager.IsLightTransformUnchanged(movingLight));

    // A removed light's transform is no longer watched.
    manager.RemoveLight(movingLight);
    moving.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    manager.UpdateChangedLights();
    // Still the 1 from before: the move to x = 3 came after the interest ended.
    EXPECT_EQ(1, movingLight.recalculations);
    manager.RemoveLight(stillLight);
}

namespace
{
    // Leaves the manager's listeners from inside its first call.
    class LeavingListener final : public LightListener
    {
    public:
        void OnLightAdded(LightListEntry&) override
        {
            ++calls;
            // Changes the listener list while the manager is in the middle of telling it about the
            // added light.
            GetLightManager().RemoveListener(*this);
        }
        void OnLightRemoved(LightListEntry&) override { ++calls; }
        void OnLightChanged(LightListEntry&) override { ++calls; }

        int calls = 0;
    };
}

TEST_F(LightManagerTests, AListenerMayLeaveFromInsideItsCall)
{
    LightManager& manager = GetLightManager();
    LeavingListener leaving;
    RecordingListener staying;
    manager.AddListener(leaving);
    manager.AddListener(staying);
    TestLight light(&MakeTransform("Light"));
    manager.AddLight(light);
    manager.RemoveLight(light);
    // The call it left from is the one it counts; the later removal does not reach it.
    EXPECT_EQ(1, leaving.calls);
    // This listener was added after the leaving one, so a notify loop that lost its place when the
    // list shrank would skip it and "added" would be missing here.
    EXPECT_EQ((std::vector<std::string>{ "added", "removed" }), staying.events);
    manager.RemoveListener(staying);
}

namespace
{
    // Removes and destroys another listener from inside its call.
    class EvictingListener final : public LightListener
    {
    public:
        void OnLightAdded(LightListEntry&) override { Evict(); }
        void OnLightRemoved(LightListEntry&) override { Evict(); }
        void OnLightChanged(LightListEntry&) override { Evict(); }

        RecordingListener* victim = nullptr;

    private:
        void Evict()
        {
            // The victim goes at the first event heard; later events find null and do nothing.
            if (victim == nullptr)
                return;
            // Taken off the manager's list before it is freed, so the list holds no dangling
            // address. The notification under way must also notice the removal, or it would call
            // the freed listener.
            GetLightManager().RemoveListener(*victim);
            delete victim;
            victim = nullptr;
        }
    };
}

TEST_F(LightManagerTests, AListenerRemovedByAnEarlierListenerIsNotCalled)
{
    LightManager& manager = GetLightManager();
    TestLight light(&MakeTransform("Light"));
    manager.AddLight(light);
    using Event = void (LightManager::*)(LightListEntry&);
    // The light is listed already, so AddLight moves it to the front and still notifies.
    // RemoveLight comes last because the other two events are meant for a listed light.
    for (Event event : { &LightManager::AddLight, &LightManager::NotifyLightChanged, &LightManager::RemoveLight })
    {
        EvictingListener evicting;
        evicting.victim = new RecordingListener;
        manager.AddListener(evicting);
        // Registered after the evicting listener, which makes that one the earlier of the two.
        manager.AddListener(*evicting.victim);
        (manager.*event)(light);
        // Null shows that the eviction ran. A call to the victim after it would be a use of freed
        // memory, not a failed expectation.
        EXPECT_EQ(nullptr, evicting.victim);
        manager.RemoveListener(evicting);
    }
}

// A visit that removes (and frees) the light it is at and the next one, adds a new light and
// adds again one it has visited: the walk goes on with the lights still listed from its start,
// each once.
TEST_F(LightManagerTests, AVisitMayRemoveAndAddLights)
{
    LightManager& manager = GetLightManager();
    Transform& transform = MakeTransform("Lights");
    // On the heap so that the visit can free them. One transform serves every light, since this
    // test is about the links and not about movement.
    TestLight* a = new TestLight(&transform);
    TestLight* b = new TestLight(&transform);
    TestLight* c = new TestLight(&transform);
    TestLight* d = new TestLight(&transform);
    TestLight added(&transform);
    for (TestLight* light : { a, b, c, d })
        manager.AddLight(*light);
    std::vector<LightListEntry*> visited;
    manager.ForEachLight([&](LightListEntry& light) {
        visited.push_back(&light);
        if (&light != b)
            return;
        manager.RemoveLight(*b);
        manager.RemoveLight(*c);
        delete b;
        delete c;
        manager.AddLight(added);
        // From a, b, c, d the removals leave a, d; the new light makes it a, d, added; adding a
        // again moves it to the end: d, added, a.
        manager.AddLight(*a);
        // A visit inside the visit sees the list as it is now.
        EXPECT_EQ((std::vector<LightListEntry*>{ d, &added, a }), Lights());
    });
    // The visits were a, b and d: c was removed before its turn, the new light was not in the
    // copy, and a is not visited twice. The middle entry is the address of the freed b, so it is
    // left out of the comparisons.
    ASSERT_EQ(3u, visited.size());
    EXPECT_EQ(a, visited[0]);
    EXPECT_EQ(d, visited[2]);
    EXPECT_EQ((std::vector<LightListEntry*>{ d, &added, a }), Lights());
    for (LightListEntry* light : { static_cast<LightListEntry*>(a), static_cast<LightListEntry*>(d), static_cast<LightListEntry*>(&added) })
        manager.RemoveLight(*light);
    delete a;
    delete d;
}

// The first recompute of an update removes and frees every other moved light and destroys their
// transforms: the update recomputes no light that is gone and reads no freed transform.
TEST_F(LightManagerTests, ARecomputeMayRemoveTheOtherMovedLights)
{
    LightManager& manager = GetLightManager();
    std::vector<std::unique_ptr<TestLight>> lights;
    std::vector<int> objectIDs;
    for (const char* name : { "First", "Second", "Third" })
    {
        GameObject& gameObject = GameObjectUtility::CreateGameObject(name, true, "Transform", nullptr);
        objectIDs.push_back(gameObject.GetInstanceID());
        lights.push_back(std::make_unique<TestLight>(gameObject.GetTransformPtr()));
        manager.AddLight(*lights.back());
    }
    // Clears the marks left by creation before any hook is set, so the hooks first run in the
    // update under test.
    manager.UpdateChangedLights();
    int recomputes = 0;
    for (size_t i = 0; i < lights.size(); ++i)
    {
        lights[i]->recalculations = 0;
        // With i + 1 the targets are x = 1, 2 and 3, so the first light moves off the origin too.
        lights[i]->GetLightTransform()->SetPosition(Vector3f(float(i + 1), 0.0f, 0.0f));
        // The index is captured by value because the loop variable is gone when the update calls
        // the hook; the vectors and the counter outlive it and are captured by reference.
        lights[i]->onRecalculate = [&, i](TestLight&) {
            ++recomputes;
            for (size_t other = 0; other < lights.size(); ++other)
            {
                if (other == i || lights[other] == nullptr)
                    continue;
                // Unlisted while both the light and its transform still exist, then the light is
                // freed, then the object that owns the transform.
                manager.RemoveLight(*lights[other]);
                lights[other].reset();
                if (Object* gameObject = Object::IDToPointer(objectIDs[other]))
                    GameObjectUtility::DestroyObjectFully(gameObject);
            }
        };
    }
    manager.UpdateChangedLights();
    EXPECT_EQ(1, recomputes);
    // Which light the update reaches first is left open, so the survivor is searched for.
    const auto survivor = std::find_if(lights.begin(), lights.end(), [](const auto& light) { return light != nullptr; });
    ASSERT_NE(lights.end(), survivor);
    EXPECT_EQ(1, (*survivor)->recalculations);
    EXPECT_EQ((std::vector<LightListEntry*>{ survivor->get() }), Lights());
    manager.RemoveLight(**survivor);
    // The ids of the two destroyed objects look up as null, which leaves the survivor's object to
    // destroy.
    for (int id : objectIDs)
        if (Object* gameObject = Object::IDToPointer(id))
            GameObjectUtility::DestroyObjectFully(gameObject);
}
