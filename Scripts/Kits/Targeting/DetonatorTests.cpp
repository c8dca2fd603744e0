// Detonators over the physics double: the area grows each fixed step (0.02 s) and the targets
// it reaches are entered by name as the physics would.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/Detonator.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingTestSupport.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
namespace TE = TrelmEngine;
using namespace Targeting;
using namespace TargetingTest;
using EngineObjectsTest::Calls;
using EngineObjectsTest::Take;

struct DetonatorTests : TargetingFixture
{
    Detonator* NewDetonator(float duration = 2.0f, TE::Vector3 range = {4, 4, 4})
    {
        TE::GameObject* object = NewInactive("Blast");
        auto* detonator = object->AddComponent<Detonator>();
        detonator->m_DurationToMaxRange = duration;
        detonator->m_Range = range;
        detonator->m_TargetLayers.m_Mask = 1;
        detonator->m_NumberOfTargets = -1;
        HitEffectList* effects = HitEffectLists::New();
        effects->Add(HitEffect{Text("burn"), 3, 1, 0});
        detonator->SetHitEffects(effects);
        object->SetActive(true);
        return detonator;
    }
    float Radius(Detonator* detonator) { return detonator->m_Area->GetGameObject()->GetComponent<TestCollider>()->m_Radius; }
    TE::GameObject* AreaObject(Detonator* detonator) { return detonator->m_Area->GetGameObject(); }
};

// Progress 0 first, then growing by 0.02 / 2 a step past 1; the object goes at the step after.
TEST_F(DetonatorTests, GrowsFromZeroToFullRangeThenDestroysItself)
{
    Detonator* detonator = NewDetonator();
    EXPECT_FLOAT_EQ(0.0f, Radius(detonator)) << "shrunk on wake";
    EXPECT_FLOAT_EQ(4.0f, detonator->m_MaxRange.x);
    detonator->AddOnDetonatingStart(Listen<NotifyHandler>("start", "Notify", 0));
    detonator->AddOnDetonatingUpdate(Listen<ProgressHandler>("progress", "Progress", 1));
    std::vector<float> progress;
    TargetingListener::s_Hook = nullptr;
    Calls calls;
    for (int frame = 0; frame < 12 && IsLive(detonator); ++frame)
    {
        if (frame == 4)
        {
            EXPECT_NEAR(2.0f, Radius(detonator), 0.1f) << "about halfway through";
        }
        for (std::string& call : Step())
            calls.push_back(call);
    }
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("start", calls[0]);
    for (size_t i = 1; i < calls.size(); ++i)
        progress.push_back(std::stof(calls[i].substr(std::string("progress ").size())));
    ASSERT_GT(progress.size(), 100u);
    EXPECT_EQ(0.0f, progress[0]);
    EXPECT_NEAR(0.01f, progress[1], 1e-6f);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1], progress[i]);
    EXPECT_GE(progress.back(), 1.0f);
    EXPECT_LT(progress[progress.size() - 2], 1.0f) << "destroyed at the step after progress reaches 1";
    EXPECT_FALSE(IsLive(detonator));
}

// A target that leaves and re-enters the growing area is hit once; with numberOfTargets 1 only
// the first record is hit, and the next one once it comes first.
TEST_F(DetonatorTests, EachTargetIsHitOnce)
{
    const std::string by = std::string(" by Blast") + kAreaNameSuffix;
    Detonator* detonator = NewDetonator();
    Targetable* ship = NewTarget("Ship", {1, 0, 0});
    ship->AddOnHitCollider(Listen<HitColliderHandler>("hit", "HitCollider", 3));
    Enter(AreaObject(detonator), ship);
    EXPECT_EQ((Calls{"hit Ship" + by}), Step());
    ASSERT_EQ(1u, TargetingListener::s_HitLists.size());
    EXPECT_EQ("burn", Utf8((*TargetingListener::s_HitLists[0])[0].name));
    Exit(AreaObject(detonator), ship);
    Enter(AreaObject(detonator), ship);
    EXPECT_EQ(Calls{}, Steps(10));
    EXPECT_FALSE(IsLive(detonator));

    Detonator* single = NewDetonator();
    single->m_NumberOfTargets = 1;
    Targetable* near = NewTarget("Near", {1, 0, 0});
    Targetable* far = NewTarget("Far", {3, 0, 0});
    for (Targetable* each : {near, far})
        each->AddOnHitCollider(Listen<HitColliderHandler>("hit", "HitCollider", 3));
    Enter(AreaObject(single), near);
    Enter(AreaObject(single), far);
    EXPECT_EQ((Calls{"hit Near" + by}), Step());
    Exit(AreaObject(single), near);
    EXPECT_EQ((Calls{"hit Far" + by}), Step());
}

// A range written after the wake (as a projectile configures the detonator it spawns) is the
// range the growth scales; a duration of 0 ends at the first step without hitting.
TEST_F(DetonatorTests, ARangeWrittenAfterWakeIsTheFullRange)
{
    Detonator* detonator = NewDetonator(2.0f, {1, 1, 1});
    detonator->SetRange({4, 4, 4});
    EXPECT_FLOAT_EQ(0.0f, Radius(detonator));
    Steps(4);
    EXPECT_NEAR(2.0f, Radius(detonator), 0.1f) << "about halfway through";

    Detonator* instant = NewDetonator(0.0f);
    instant->AddOnDetonatingUpdate(Listen<ProgressHandler>("progress", "Progress", 1));
    Targetable* ship = NewTarget("Ship");
    ship->AddOnHit(Listen<HitHandler>("hit", "Hit", 2));
    Enter(AreaObject(instant), ship);
    EXPECT_EQ((Calls{"progress 0"}), Step());
    EXPECT_FALSE(IsLive(instant));
}

// A listener that destroys the detonator ends the growth quietly.
TEST_F(DetonatorTests, AListenerMayDestroyTheDetonator)
{
    Detonator* detonator = NewDetonator();
    detonator->AddOnDetonatingUpdate(Listen<ProgressHandler>("progress", "Progress", 1));
    TargetingListener::s_Hook = [detonator] { TE::Object::DestroyImmediate(detonator->GetGameObject()); };
    EXPECT_EQ((Calls{"progress 0"}), Step());
    EXPECT_FALSE(IsLive(detonator));
    Steps(2);
}
} // namespace
