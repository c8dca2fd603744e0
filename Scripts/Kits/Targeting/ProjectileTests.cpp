// Line-of-sight modifiers, projectiles and messengers over the physics double: line casts are
// answered by the test, trigger contacts are sent by name.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/Detonator.h"
#include "Scripts/Kits/Targeting/FireController.h"
#include "Scripts/Kits/Targeting/LineOfSightModifier.h"
#include "Scripts/Kits/Targeting/Messenger.h"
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
using EngineObjectsTest::Recorded;
using EngineObjectsTest::Take;

constexpr int32_t kWallLayer = 8;
constexpr int32_t kWallMask = 1 << kWallLayer;

// --- line of sight ----------------------------------------------------------------------------

struct LineOfSightTests : TargetingFixture
{
    void SetUp() override
    {
        TargetingFixture::SetUp();
        // A wall covers every point with x below 0.5, on the wall layer.
        s_Linecast = [](TE::Vector3, TE::Vector3 to, int32_t mask) { return (mask & kWallMask) != 0 && to.x < 0.5f; };
    }
    LineOfSightModifier* NewModifier(bool withFireController, int32_t trackerMask, int32_t fireMask)
    {
        TE::GameObject* object = NewInactive("Tower");
        tracker = object->AddComponent<TargetTracker>();
        tracker->m_TargetLayers.m_Mask = 1;
        tracker->m_NumberOfTargets = -1;
        tracker->m_AreaPositionOffset = {0, 2, 0};
        if (withFireController)
            controller = object->AddComponent<FireController>();
        auto* modifier = object->AddComponent<LineOfSightModifier>();
        modifier->m_TargetTrackerLayerMask.m_Mask = trackerMask;
        modifier->m_FireControllerLayerMask.m_Mask = fireMask;
        object->SetActive(true);
        return modifier;
    }
    void Detect(Targetable* target) { Enter(tracker->m_Area->GetGameObject(), target); }
    TargetTracker* tracker = nullptr;
    FireController* controller = nullptr;
};

// Empty masks pass the lists unchanged; a target behind the wall is removed in mode 0, kept in
// mode 1 when one of its six points is seen; radius 0 casts six lines to the centre.
TEST_F(LineOfSightTests, TargetsBehindTheWallAreRemoved)
{
    LineOfSightModifier* modifier = NewModifier(false, 0, 0);
    Detect(NewTarget("Hidden", {0, 0, 5}));
    Detect(NewTarget("Seen", {3, 0, 5}));
    EXPECT_EQ("Hidden, Seen", Names(tracker->GetTargets()));
    EXPECT_TRUE(Casts().empty());

    modifier->m_TargetTrackerLayerMask.m_Mask = kWallMask;
    const struct
    {
        int32_t mode;
        float radius;
        const char* names;
        size_t casts;
    } rows[] = {
        {0, 1, "Seen", 2},
        {1, 1, "Hidden, Seen", 2},
        {1, 0, "Seen", 7},
        {1, 0.25f, "Seen", 7},
    };
    for (const auto& row : rows)
    {
        modifier->m_TestMode = row.mode;
        modifier->m_Radius = row.radius;
        Casts().clear();
        EXPECT_EQ(row.names, Names(tracker->GetTargets())) << row.mode << " " << row.radius;
        EXPECT_EQ(row.casts, Casts().size()) << row.mode << " " << row.radius;
    }
    // The first cast of mode 1 looks at p + (r, 0, 0), from the area's position with its offset.
    modifier->m_TestMode = 1;
    modifier->m_Radius = 1;
    Casts().clear();
    tracker->GetTargets();
    EXPECT_EQ("(0 2 0)->(1 0 5)", Casts()[0]);
}

// The pre-fire test looks from the emitter and edits the copy: the hidden target is not shot at,
// and with only it in view nothing is fired.
TEST_F(LineOfSightTests, ThePreFireTestLooksFromTheEmitter)
{
    NewModifier(true, 0, kWallMask);
    controller->AddOnFire(Listen<TargetListHandler>("fire", "List", 1));
    TE::GameObject* muzzle = NewWrapped("Muzzle");
    muzzle->GetTransform()->SetPosition({0, 0, 1});
    controller->m_Emitter = muzzle->GetTransform();
    Detect(NewTarget("Hidden", {0, 0, 5}));
    Casts().clear();
    EXPECT_EQ(Calls{}, Step());
    ASSERT_FALSE(Casts().empty());
    EXPECT_EQ("(0 0 1)->(0 0 5)", Casts()[0]);
    Detect(NewTarget("Seen", {3, 0, 5}));
    EXPECT_EQ((Calls{"fire [Hidden, Seen]"}), Step()) << "the copy decides, Fire fires at every target";
}

// Without a tracker: one error naming the object, the modifier disabled, nothing registered.
TEST_F(LineOfSightTests, AMissingTrackerDisablesTheModifier)
{
    TestLogCapture log;
    auto* modifier = NewWrapped("Lonely")->AddComponent<LineOfSightModifier>();
    EXPECT_EQ((std::vector<std::string>{std::string(kMissingTrackerError) + "Lonely"}), PoolingTest::OfLevel(log, "error"));
    EXPECT_FALSE(modifier->GetEnabled());
}

// --- projectile -------------------------------------------------------------------------------

struct ProjectileTests : TargetingFixture
{
    Projectile* NewProjectile(const std::function<void(Projectile*)>& configure = nullptr)
    {
        TE::GameObject* object = NewInactive("Rocket");
        object->AddComponent<TestCollider>();
        object->AddComponent<TestRigidbody>();
        auto* projectile = object->AddComponent<Projectile>();
        projectile->m_TargetLayers.m_Mask = 1;
        projectile->m_NumberOfTargets = -1;
        projectile->m_DetonateOnRigidbodySleep = false;
        HitEffectList* effects = HitEffectLists::New();
        effects->Add(HitEffect{Text("blast"), 9, 0, 0});
        projectile->SetHitEffects(effects);
        projectile->AddOnDetonation(Listen<TargetListHandler>("detonation", "List", 1));
        if (configure)
            configure(projectile);
        object->SetActive(true);
        return projectile;
    }
    void Detect(Projectile* projectile, Targetable* target) { Enter(projectile->m_Area->GetGameObject(), target); }
    TE::GameObject* CloneOf(const char* name)
    {
        TE::GameObject* clone = TE::GameObject::Find(Targeting::Text(std::string(name) + "(Clone)"));
        TrackObject(clone);
        return clone;
    }
};

// The flight: onLaunched one fixed step after the enable, onLaunchedUpdate each step; the timer
// detonates; the area's targets are hit directly with the projectile's collider, every record of
// onDetonation names the projectile, and the projectile goes at the end of the frame.
TEST_F(ProjectileTests, TheTimerDetonatesOnTheAreasTargets)
{
    Projectile* projectile = NewProjectile([](Projectile* p) {
        p->m_Timer = 0.1f;
        p->AddOnLaunched(Listen<NotifyHandler>("launched", "Notify", 0));
    });
    Targetable* ship = NewTarget("Ship", {1, 0, 0});
    ship->AddOnHitCollider(Listen<HitColliderHandler>("hit", "HitCollider", 3));
    Detect(projectile, ship);
    TargetingListener::s_OnList = [projectile](const std::string&, TargetList* list) {
        for (int32_t i = 0; i < list->Count(); ++i)
            EXPECT_EQ(projectile, (*list)[i].projectile);
    };
    EXPECT_EQ((Calls{"launched", "hit Ship by Rocket", "detonation [Ship]"}), Step());
    EXPECT_FALSE(IsLive(projectile));
    ASSERT_EQ(1u, TargetingListener::s_HitLists.size());
    EXPECT_EQ("blast", Utf8((*TargetingListener::s_HitLists[0])[0].name));
}

// With detonationMode 0 and no valid target no contact detonates; mode 1 detonates on a contact
// on the layers; timer 0 and sleep off leave only contacts.
TEST_F(ProjectileTests, TriggerContactsDetonateByMode)
{
    Projectile* guided = NewProjectile([](Projectile* p) { p->m_DetonationMode = 0; });
    Targetable* ship = NewTarget("Ship", {1, 0, 0});
    Enter(guided->GetGameObject(), ship);
    Steps(4);
    EXPECT_TRUE(IsLive(guided)) << "no valid target: no contact counts";
    guided->SetTarget(Target::Make(ship->GetTransform(), guided));
    Enter(guided->GetGameObject(), NewTarget("Other", {2, 0, 0}));
    EXPECT_EQ(Calls{}, Take()) << "not the target's object";
    Enter(guided->GetGameObject(), ship);
    EXPECT_EQ((Calls{"detonation []"}), Take()) << "an empty area hits nobody";
    Step();
    EXPECT_FALSE(IsLive(guided));

    // Without the area, the contact's targetable becomes the target and is hit.
    Projectile* shell = NewProjectile([](Projectile* p) { p->m_DetonateWithArea = false; });
    Targetable* rock = NewTarget("Rock", {1, 0, 0});
    rock->AddOnHit(Listen<HitHandler>("hit", "Hit", 2));
    Enter(shell->GetGameObject(), NewTarget("Wall", {1, 0, 0}, 3));
    EXPECT_EQ(Calls{}, Take()) << "another layer";
    Enter(shell->GetGameObject(), rock);
    EXPECT_EQ((Calls{"hit Rock", "detonation [Rock]"}), Take());
}

// Asleep with its timer also run out, a projectile detonates once; a second detonation in the
// same frame (before the end-of-frame destroy) does nothing.
TEST_F(ProjectileTests, DetonatesOnceOnSleepAndTimer)
{
    Projectile* projectile = NewProjectile([](Projectile* p) {
        p->m_DetonateOnRigidbodySleep = true;
        p->m_Timer = 0.01f;
    });
    projectile->GetGameObject()->GetComponent<TestRigidbody>()->m_Sleeping = true;
    TargetingListener::s_Hook = [projectile] { projectile->Detonate(); };
    EXPECT_EQ((Calls{"detonation []"}), Step());
    EXPECT_FALSE(IsLive(projectile));
}

// Listeners that destroy the projectile: at the launch the flight ends; at the first of two hits
// the detonation stops there, raising nothing more.
TEST_F(ProjectileTests, AListenerMayDestroyTheProjectile)
{
    Projectile* launched = NewProjectile([](Projectile* p) { p->AddOnLaunched(Listen<NotifyHandler>("launched", "Notify", 0)); });
    TargetingListener::s_Hook = [launched] { TE::Object::DestroyImmediate(launched->GetGameObject()); };
    EXPECT_EQ((Calls{"launched"}), Step());
    EXPECT_FALSE(IsLive(launched));

    Projectile* projectile = NewProjectile();
    Targetable* first = NewTarget("First", {1, 0, 0});
    Targetable* second = NewTarget("Second", {2, 0, 0});
    for (Targetable* each : {first, second})
    {
        each->AddOnHit(Listen<HitHandler>("hit", "Hit", 2));
        Detect(projectile, each);
    }
    TargetingListener::s_Hook = [projectile] { TE::Object::DestroyImmediate(projectile->GetGameObject()); };
    projectile->Detonate();
    EXPECT_EQ((Calls{"hit First"}), Take());
    EXPECT_FALSE(IsLive(projectile));
}

// notifyTargets 2 spawns the detonator configured with the effects, shape and range; a prefab
// without a detonator is spawned and left alone; 0 spawns nothing and notifies nobody.
TEST_F(ProjectileTests, DetonatorsAreSpawnedAndConfigured)
{
    TE::GameObject* blastPrefab = NewInactive("Blast");
    blastPrefab->AddComponent<Detonator>()->m_DurationToMaxRange = 100.0f;
    blastPrefab->SetActive(true);
    Projectile* projectile = NewProjectile([&](Projectile* p) {
        p->m_NotifyTargets = 2;
        p->m_DetonatorPrefab = blastPrefab->GetTransform();
        p->m_AreaShape = 1;
        p->m_Range = {4, 4, 4};
    });
    Targetable* ship = NewTarget("Ship", {1, 0, 0});
    ship->AddOnHit(Listen<HitHandler>("hit", "Hit", 2));
    Detect(projectile, ship);
    projectile->Detonate();
    EXPECT_EQ((Calls{"detonation [Ship]"}), Take()) << "not notified directly";
    TE::GameObject* clone = CloneOf("Blast");
    ASSERT_TRUE(IsLive(clone));
    auto* detonator = clone->GetComponent<Detonator>();
    EXPECT_EQ(1, detonator->m_AreaShape);
    EXPECT_FLOAT_EQ(4.0f, detonator->m_MaxRange.z);
    ASSERT_EQ(1, detonator->GetHitEffects()->Count());
    EXPECT_EQ("blast", Utf8((*detonator->GetHitEffects())[0].name));

    TE::GameObject* dud = NewWrapped("Dud");
    for (int32_t mode : {2, 0})
    {
        Projectile* shell = NewProjectile([&](Projectile* p) {
            p->m_NotifyTargets = mode;
            p->m_DetonatorPrefab = dud->GetTransform();
        });
        Detect(shell, ship);
        TestLogCapture log;
        shell->Detonate();
        EXPECT_EQ((Calls{"detonation [Ship]"}), Take()) << mode;
        TE::GameObject* clone = CloneOf("Dud");
        EXPECT_EQ(mode == 2, IsLive(clone)) << mode;
        EXPECT_EQ(0u, log.Count()) << mode;
        TE::Object::DestroyImmediate(clone);
        Step();
    }
}

// --- messenger --------------------------------------------------------------------------------

// Game.MessageProbe: records "<object> <message> <argument>" for the messages it handles.
class MessageProbe : public TE::MonoBehaviour
{
    TARNIX_CLASS(MessageProbe, TE::MonoBehaviour)
public:
    void OnProjectileDetonation(Tarnix::Object* targets)
    {
        Recorded().push_back(NameOf(GetGameObject()) + " detonation [" + Names(static_cast<TargetList*>(targets)) + "]");
    }
    void OnProjectileLaunched() { Recorded().push_back(NameOf(GetGameObject()) + " launched"); }
    void OnTargetableHit(Tarnix::Object* data)
    {
        auto* hit = static_cast<MessageData_TargetableOnHit*>(Tarnix::UnboxChecked(data, MessageData_TargetableOnHit::StaticClass()));
        Recorded().push_back(NameOf(GetGameObject()) + " hit " + NameOf(hit->target.gameObject) + " with " +
                             Utf8((*hit->effects)[0].name) + " at " + FloatText((*hit->effects)[0].startTime));
    }
    void OnTargetableDetected(Tarnix::Object* source) { Recorded().push_back(NameOf(GetGameObject()) + " detected by " + NameOf(static_cast<TE::Object*>(source))); }
};

struct MessengerTests : ProjectileTests
{
    void SetUp() override
    {
        ProjectileTests::SetUp();
        static const bool s_Registered = [] {
            Tarnix::ClassBuilder<MessageProbe>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "MessageProbe")
                .Method("OnProjectileDetonation", &MessageProbe::OnProjectileDetonation)
                .Method("OnProjectileLaunched", &MessageProbe::OnProjectileLaunched)
                .Method("OnTargetableHit", &MessageProbe::OnTargetableHit)
                .Method("OnTargetableDetected", &MessageProbe::OnTargetableDetected);
            return true;
        }();
        (void)s_Registered;
    }
    // A receiver with a child, both probing.
    TE::GameObject* NewReceiver()
    {
        TE::GameObject* receiver = NewWrapped("Receiver");
        TE::GameObject* child = NewWrapped("Child");
        child->GetTransform()->SetParent(receiver->GetTransform());
        receiver->AddComponent<MessageProbe>();
        child->AddComponent<MessageProbe>();
        return receiver;
    }
};

// Only sendProjectileDetonation on and messageMode 1: the detonation is broadcast with the hit
// list to the receiver and its children; the launch sends nothing.
TEST_F(MessengerTests, TheSwitchedEventIsBroadcastToTheReceiverTree)
{
    TE::GameObject* receiver = NewReceiver();
    Messenger* messenger = nullptr;
    Projectile* projectile = NewProjectile([&](Projectile* p) {
        p->m_Timer = 0.1f;
        messenger = p->GetGameObject()->AddComponent<Messenger>();
        messenger->m_SendProjectileDetonation = true;
        messenger->m_MessageMode = 1;
        messenger->m_OtherTarget = receiver;
    });
    projectile->GetGameObject()->AddComponent<MessageProbe>();
    Detect(projectile, NewTarget("Ship", {1, 0, 0}));
    EXPECT_EQ((Calls{"detonation [Ship]", "Receiver detonation [Ship]", "Child detonation [Ship]"}), Step());
}

// A destroyed otherTarget: the own object receives; mode 0 reaches the object's components only;
// the hit arrives packed with its stamped effects; debugLevel logs each message.
TEST_F(MessengerTests, MessagesFallBackToTheOwnObject)
{
    TE::GameObject* receiver = NewReceiver();
    Targetable* ship = NewTarget("Ship", {1, 0, 0});
    TE::GameObject* object = ship->GetGameObject();
    TE::GameObject* child = NewWrapped("ShipChild");
    child->GetTransform()->SetParent(object->GetTransform());
    object->AddComponent<MessageProbe>();
    child->AddComponent<MessageProbe>();
    auto* messenger = object->AddComponent<Messenger>();
    messenger->m_SendTargetableHit = true;
    messenger->m_SendTargetableDetected = true;
    messenger->m_OtherTarget = receiver;
    messenger->m_DebugLevel = 1;
    TE::Object::DestroyImmediate(receiver);
    Steps(2);
    HitEffectList* effects = HitEffectLists::New();
    effects->Add(HitEffect{Text("burn"), 1, 1, 0});
    TestLogCapture log;
    ship->OnHit(effects, Target::Make(ship->GetTransform(), nullptr));
    EXPECT_EQ((Calls{"Ship hit Ship with burn at " + FloatText(Now())}), Take());
    ship->OnDetected(messenger);
    EXPECT_EQ((Calls{"Ship detected by Ship"}), Take());
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Sending OnTargetableHit to Ship with MessageData_TargetableOnHit", log.Messages()[0]);
    EXPECT_EQ("Sending OnTargetableDetected to Ship with Ship (Messenger)", log.Messages()[1]);
}

// A messenger on an object with none of the sources forwards nothing and raises no error.
TEST_F(MessengerTests, AMessengerWithoutSourcesIsQuiet)
{
    TestLogCapture log;
    TE::GameObject* object = NewWrapped("Plain");
    object->AddComponent<MessageProbe>();
    auto* messenger = object->AddComponent<Messenger>();
    messenger->m_SendProjectileLaunched = true;
    Steps(2);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(Calls{}, Take());
}
} // namespace
