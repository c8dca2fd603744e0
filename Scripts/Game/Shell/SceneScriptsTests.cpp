// The small scene scripts: layout overrides on tablet and notched screens only, the child
// activator, and the pooled object that despawns itself after its delay unless disabled first.
#include "Scripts/Game/Shell/SceneScripts.h"

#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Shell/PoolSpawner.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

#include <gtest/gtest.h>

namespace SceneScriptsTest
{
using namespace GameTest;

constexpr TE::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// Gives each test three objects at (5, 5, 5) with scale 1, values that differ from every override,
// so both a change and the lack of one can be seen.
class SceneScriptsTests : public GameFixture
{
protected:
    Game::LayoutOverride* Override(TE::Transform* target, TE::Vector3 position, float scale)
    {
        auto* entry = static_cast<Game::LayoutOverride*>(Game::LayoutOverride::StaticClass()->NewObject());
        // The entry is a collected object, so its target is stored through the collector; the two
        // plain values below need no such call.
        Tarnix::Collector::StoreReference(&entry->target, target);
        entry->localPosition = position;
        entry->scale = scale;
        return entry;
    }
    // An inactive object with the adjuster and its three overrides, woken on the screen.
    template<class Adjuster>
    void Adjust(int width, int height)
    {
        // The size has to be set before the host wakes, because the adjuster reads the screen in
        // its Awake.
        platform.screenWidth = width;
        platform.screenHeight = height;
        TE::GameObject* host = NewObject("Layout");
        // While the host is inactive the new component does not wake, which leaves time to fill
        // its list. On an active host Awake would run with no overrides.
        host->SetActive(false);
        auto* adjuster = host->AddComponent<Adjuster>();
        Tarnix::Collector::StoreReference(&adjuster->overrides, Tarnix::List<Game::LayoutOverride*>::New());
        // The three entries cover the cases apart: position only, neither value, scale only.
        adjuster->overrides->Add(Override(moved->GetTransform(), TE::Vector3{1, 2, 3}, 0.0f));
        adjuster->overrides->Add(Override(untouched->GetTransform(), TE::Vector3{0, 0, 0}, 0.0f));
        adjuster->overrides->Add(Override(scaled->GetTransform(), TE::Vector3{0, 0, 0}, 2.0f));
        // This wakes the adjuster, so the overrides are applied, or passed over, before the call
        // returns.
        host->SetActive(true);
    }
    void SetUp() override
    {
        GameFixture::SetUp();
        moved = NewObject("Moved");
        untouched = NewObject("Untouched");
        scaled = NewObject("Scaled");
        for (TE::GameObject* object : {moved, untouched, scaled})
            object->GetTransform()->SetLocalPosition(TE::Vector3{5, 5, 5});
    }
    bool Unchanged(TE::GameObject* object)
    {
        const TE::Vector3 position = object->GetTransform()->GetLocalPosition();
        const TE::Vector3 scale = object->GetTransform()->GetLocalScale();
        // Exact comparison works here because 5 and 1 are held exactly in a float and nothing is
        // computed from them.
        return position.x == 5 && position.y == 5 && position.z == 5 && scale.x == 1 && scale.y == 1 && scale.z == 1;
    }
    void ExpectAdjusted()
    {
        EXPECT_EQ(2.0f, moved->GetTransform()->GetLocalPosition().y);
        EXPECT_EQ(1.0f, moved->GetTransform()->GetLocalScale().x) << "a scale of 0 keeps the scale";
        EXPECT_TRUE(Unchanged(untouched));
        EXPECT_EQ(5.0f, scaled->GetTransform()->GetLocalPosition().x) << "(0, 0, 0) keeps the position";
        EXPECT_EQ(2.0f, scaled->GetTransform()->GetLocalScale().z);
    }

    TE::GameObject* moved = nullptr;
    TE::GameObject* untouched = nullptr;
    TE::GameObject* scaled = nullptr;
};

TEST_F(SceneScriptsTests, TheTabletAdjusterAppliesItsOverridesOnATabletOnly)
{
    // Each adjuster meets a screen it must ignore: 1536 x 2048 is a tablet size, so the notch
    // adjuster does nothing, and 640 x 960 is in neither list. The last call then has to make the
    // change itself.
    Adjust<Game::NotchLayoutAdjuster>(1536, 2048);
    Adjust<Game::TabletLayoutAdjuster>(640, 960);
    EXPECT_TRUE(Unchanged(moved) && Unchanged(scaled)) << "neither a notched phone nor a tablet";
    Adjust<Game::TabletLayoutAdjuster>(1536, 2048);
    ExpectAdjusted();
}

TEST_F(SceneScriptsTests, TheNotchAdjusterAppliesItsOverridesOnANotchedScreenOnly)
{
    Adjust<Game::TabletLayoutAdjuster>(1125, 2436);
    // The same notched size on its side does not match, since width and height are compared in
    // order.
    Adjust<Game::NotchLayoutAdjuster>(2436, 1125);
    EXPECT_TRUE(Unchanged(moved) && Unchanged(scaled));
    Adjust<Game::NotchLayoutAdjuster>(1125, 2436);
    ExpectAdjusted();
}

TEST_F(SceneScriptsTests, TheChildActivatorActivatesEveryDirectChildInOrder)
{
    TE::GameObject* parent = NewObject("Parent");
    std::vector<TE::GameObject*> children;
    for (const char* name : {"A", "B", "C"})
    {
        TE::GameObject* child = NewObject(name);
        child->GetTransform()->SetParent(parent->GetTransform(), false);
        // Each child is switched off by its own flag, so the active flag read at the end can only
        // come from the activator.
        child->SetActive(false);
        children.push_back(child);
    }
    TE::GameObject* grandchild = NewObject("Grandchild");
    // The grandchild hangs under A, which does get activated; its own flag must still stay off.
    grandchild->GetTransform()->SetParent(children[0]->GetTransform(), false);
    grandchild->SetActive(false);
    parent->AddComponent<Game::ChildActivator>();
    // Start runs with the frame, not when the component is added.
    Frame();
    for (TE::GameObject* child : children)
        EXPECT_TRUE(child->GetActiveSelf()) << Utf8(child->GetName());
    EXPECT_FALSE(grandchild->GetActiveSelf()) << "direct children only";
}

TEST_F(SceneScriptsTests, AChildWhoseWakeDestroysTheActivatorEndsTheActivation)
{
    TE::GameObject* parent = NewObject("Parent");
    std::vector<TE::GameObject*> children;
    for (const char* name : {"A", "B"})
    {
        TE::GameObject* child = NewObject(name);
        child->GetTransform()->SetParent(parent->GetTransform(), false);
        child->SetActive(false);
        children.push_back(child);
    }
    // The child is still inactive, so its Awake waits until the activator reaches it, by which
    // time the hook below is set.
    children[0]->AddComponent<AwakeHook>();
    // Waking A destroys the parent at once, and with it the activator's transform and B. The loop
    // must then return before it asks that transform for its child count; an error logged there
    // would fail the last check.
    AwakeHook::s_Hook = [parent](AwakeHook&) { TE::Object::DestroyImmediate(parent); };
    parent->AddComponent<Game::ChildActivator>();
    Frame();
    EXPECT_FALSE(Alive(parent));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SceneScriptsTests, APooledEffectDespawnsAfterItsDelayUnlessDisabledFirst)
{
    auto* effects = NewObject(GameNames::kEffectsPool)->AddComponent<Pooling::SpawnPool>();
    TE::GameObject* prefab = NewObject("Pop");
    prefab->SetActive(false);
    // The prefab stays inactive: its own copy never counts down.
    prefab->AddComponent<Game::DespawnAfterDelay>()->delay = 0.2f;

    auto* first = Game::PoolSpawner::SpawnEffect<Game::DespawnAfterDelay>(prefab->GetTransform(), TE::Vector3{}, kIdentity);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0.2f, first->delay) << "the prefab's own field";
    auto* second = Game::PoolSpawner::SpawnEffect<Game::DespawnAfterDelay>(prefab->GetTransform(), TE::Vector3{}, kIdentity);
    // The timing matters: these two frames must take less than the 0.2 second delay, and the
    // twelve in all must take more, or the two instances could not be told apart.
    Frames(2);
    // Disabling the component runs OnDisable, which stops the countdown. The game object itself
    // stays active and remains the pool's live instance.
    second->SetEnabled(false);
    Frames(10);
    EXPECT_FALSE(effects->IsActiveInstance(first->GetTransform()));
    EXPECT_TRUE(effects->IsActiveInstance(second->GetTransform())) << "disabled before its delay ended";
    EXPECT_TRUE(Errors().empty());
}
} // namespace SceneScriptsTest
