// Fire controllers over a tracker on the same object, fed through trigger messages by name.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/FireController.h"
#include "Scripts/Kits/Targeting/Projectile.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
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

struct FireControllerTests : TargetingFixture
{
    // A tracker and a fire controller on one object; configure runs before their wake.
    FireController* NewTurret(const std::function<void(FireController*)>& configure = nullptr)
    {
        TE::GameObject* object = NewInactive("Turret");
        tracker = object->AddComponent<TargetTracker>();
        tracker->m_TargetLayers.m_Mask = 1;
        tracker->m_NumberOfTargets = -1;
        auto* controller = object->AddComponent<FireController>();
        HitEffectList* effects = HitEffectLists::New();
        effects->Add(HitEffect{Text("burn"), 3, 1, 0});
        controller->SetHitEffects(effects);
        controller->AddOnFire(Listen<TargetListHandler>("fire", "List", 1));
        if (configure)
            configure(controller);
        object->SetActive(true);
        return controller;
    }
    Targetable* NewEnemy(const char* name, TE::Vector3 position = {0, 0, 5})
    {
        Targetable* enemy = NewTarget(name, position);
        Enter(tracker->m_Area->GetGameObject(), enemy);
        return enemy;
    }
    // A scene object standing for the ammunition prefab.
    TE::Transform* NewAmmo(const char* name, bool withProjectile)
    {
        TE::GameObject* prefab = NewWrapped(name);
        if (withProjectile)
            prefab->AddComponent<Projectile>();
        return prefab->GetTransform();
    }
    // The clone of the prefab of that name, tracked.
    TE::GameObject* CloneOf(const char* name)
    {
        TE::GameObject* clone = TE::GameObject::Find(Targeting::Text(std::string(name) + "(Clone)"));
        TrackObject(clone);
        return clone;
    }
    TargetTracker* tracker = nullptr;
};

// With the defaults (interval 0, first shot at once) it fires every frame it has targets; each
// fired record names the controller; notifyTargets 1 without ammunition hits directly.
TEST_F(FireControllerTests, FiresEveryFrameByDefault)
{
    FireController* controller = NewTurret();
    Targetable* enemy = NewEnemy("Enemy");
    enemy->AddOnHit(Listen<HitHandler>("hit", "Hit", 2));
    EXPECT_EQ((Calls{"hit Enemy", "fire [Enemy]", "hit Enemy", "fire [Enemy]", "hit Enemy", "fire [Enemy]"}), Steps(3));
    ASSERT_EQ(1, controller->m_Targets->Count());
    EXPECT_EQ(controller, (*controller->m_Targets)[0].fireController);
    EXPECT_NE(tracker->m_Targets, controller->m_Targets) << "after a shot: the fired list";
    EXPECT_EQ("Enemy", Utf8(controller->TargetNames()));
}

// With initIntervalCountdownAtZero off and interval 1 the first shot comes about a second after
// the enable, then one every second (four frames of 0.25 s): the enable's step counts down at
// once, and its wait for the next frame passes the first frame after it.
TEST_F(FireControllerTests, TheFirstShotWaitsForTheInterval)
{
    FireController* controller = NewTurret([](FireController* c) {
        c->m_InitIntervalCountdownAtZero = false;
        c->m_Interval = 1.0f;
    });
    NewEnemy("Enemy");
    std::vector<int> firedAt;
    for (int frame = 1; frame <= 9; ++frame)
        if (!Step().empty())
            firedAt.push_back(frame);
    EXPECT_EQ((std::vector<int>{5, 9}), firedAt);
    EXPECT_FLOAT_EQ(0.75f, controller->m_FireIntervalCounter);
}

// Emptying the onPreFire copy prevents the shot but not onTargetUpdate; removing some entries
// changes nothing about whom Fire fires at. When it did not fire, targets is the tracker's list,
// so disabling the controller empties that list.
TEST_F(FireControllerTests, PreFireListenersVetoOnACopy)
{
    FireController* controller = NewTurret([](FireController* c) {
        c->AddOnPreFire(Listen<TargetListFilter>("pre", "List", 1));
        c->AddOnTargetUpdate(Listen<TargetListHandler>("update", "List", 1));
    });
    NewEnemy("A", {0, 0, 2});
    NewEnemy("B", {0, 0, 4});
    Step();
    TargetingListener::s_OnList = [](const std::string& tag, TargetList* list) {
        if (tag == "pre")
            list->RemoveAt(0);
    };
    EXPECT_EQ((Calls{"pre [B]", "fire [A, B]", "update [A, B]"}), Step());
    TargetingListener::s_OnList = [](const std::string& tag, TargetList* list) {
        if (tag == "pre")
            list->Clear();
    };
    EXPECT_EQ((Calls{"pre []", "update [A, B]"}), Step());
    EXPECT_EQ(tracker->m_Targets, controller->m_Targets);
    controller->SetEnabled(false);
    EXPECT_EQ(0, tracker->m_Targets->Count());
}

// notifyTargets 2 spawns the ammunition at the emitter and hands its projectile the target and
// the effects; 3 the target alone; ammunition without a projectile is logged and left.
TEST_F(FireControllerTests, AmmunitionCarriesTheTargetAndEffects)
{
    TE::Transform* shell = NewAmmo("Shell", true);
    FireController* controller = NewTurret([&](FireController* c) {
        c->m_NotifyTargets = 2;
        c->m_AmmoPrefab = shell;
    });
    controller->GetTransform()->SetPosition({1, 2, 3});
    Targetable* enemy = NewEnemy("Enemy");
    enemy->AddOnHit(Listen<HitHandler>("hit", "Hit", 2));
    const Calls calls = Step();
    controller->SetEnabled(false);
    TE::GameObject* clone = CloneOf("Shell");
    ASSERT_TRUE(IsLive(clone));
    auto* projectile = clone->GetComponent<Projectile>();
    EXPECT_EQ(controller, projectile->m_FireController);
    EXPECT_EQ(enemy->GetGameObject(), projectile->GetTarget().gameObject);
    EXPECT_EQ(controller, projectile->GetTarget().fireController);
    EXPECT_EQ(1, projectile->GetHitEffects()->Count());
    EXPECT_NEAR(2.0f, projectile->GetTransform()->GetPosition().y, 1e-5f);
    EXPECT_EQ((Calls{"fire [Enemy]"}), calls) << "no direct hit";

    controller->m_AmmoPrefab = NewAmmo("Plain", false);
    TestLogCapture log;
    controller->SpawnAmmunition(Target::Make(enemy->GetTransform(), tracker), true, false);
    EXPECT_TRUE(IsLive(CloneOf("Plain"))) << "left in the scene";
    EXPECT_EQ((std::vector<std::string>{Fill(kNoProjectileFormat, {"Plain(Clone)"})}), PoolingTest::OfLevel(log, "warning"));
}

// The alignment test: strictly below the tolerance; with flatAngleCompare a target straight
// above the emitter has no flat direction, so its angle is 0 and it counts as aligned.
TEST_F(FireControllerTests, AlignmentComparesTheAngleToTheFirstTarget)
{
    FireController* controller = NewTurret([](FireController* c) {
        c->m_WaitForAlignment = true;
        c->m_LockOnAngleTolerance = 10.0f;
    });
    NewEnemy("Side", {5, 0, 5});
    EXPECT_EQ(Calls{}, Step()) << "45 degrees off";
    controller->m_FlatAngleCompare = true;
    tracker->m_Area->Clear();
    tracker->m_Area->m_Targets->Clear();
    NewEnemy("Above", {0, 7, 0});
    EXPECT_EQ((Calls{"fire [Above]"}), Step());
    controller->m_FlatAngleCompare = false;
    EXPECT_FALSE(controller->IsAligned()) << "90 degrees";
    controller->m_LockOnAngleTolerance = 0.0f;
    controller->m_FlatAngleCompare = true;
    EXPECT_FALSE(controller->IsAligned()) << "0 is not below 0";
}

// Without a tracker on its object: one error naming the object, the component disabled.
TEST_F(FireControllerTests, AMissingTrackerDisablesTheController)
{
    TestLogCapture log;
    TE::GameObject* object = NewWrapped("Lonely");
    auto* controller = object->AddComponent<FireController>();
    Steps(2);
    EXPECT_EQ((std::vector<std::string>{std::string(kMissingTrackerError) + "Lonely"}), PoolingTest::OfLevel(log, "error"));
    EXPECT_FALSE(controller->GetEnabled());
}

// onStart on enable, onIdleUpdate and onUpdate each idle frame, onStop on disable; a listener
// that destroys the controller ends the firing quietly.
TEST_F(FireControllerTests, TheCycleEventsAndDestructionFromAListener)
{
    FireController* controller = NewTurret([](FireController* c) {
        c->AddOnStart(Listen<NotifyHandler>("start", "Notify", 0));
        c->AddOnIdleUpdate(Listen<NotifyHandler>("idle", "Notify", 0));
        c->AddOnUpdate(Listen<NotifyHandler>("update", "Notify", 0));
        c->AddOnStop(Listen<NotifyHandler>("stop", "Notify", 0));
    });
    EXPECT_EQ((Calls{"start", "idle", "update"}), Take());
    EXPECT_EQ((Calls{"idle", "update"}), Step());
    controller->SetEnabled(false);
    EXPECT_EQ((Calls{"stop"}), Take());
    EXPECT_EQ(Calls{}, Step());
    controller->SetEnabled(true);
    Take();
    NewEnemy("Enemy");
    TargetingListener::s_Hook = [controller] { TE::Object::DestroyImmediate(controller); };
    EXPECT_EQ((Calls{"fire [Enemy]", "stop"}), Step()) << "destroyed: disabled first";
    EXPECT_FALSE(IsLive(controller));
    EXPECT_EQ(Calls{}, Steps(2));
}
} // namespace
