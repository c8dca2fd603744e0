/*
 * Replaces 3-D physics in the targeting tests and turns event calls into lines of text that a test
 * can compare. The fixture's SetUp registers the test classes, clears the static state and
 * installs a table of physics calls that works on the test colliders, bodies and collisions;
 * TearDown puts the kit's own binding back. Tests send collisions in as named messages, move time
 * on with Step, and read what the listeners appended to the shared Recorded log. The hook, the
 * list filter, the hit lists and the line-cast function are statics, so they are reset around each
 * test.
 */
#include "Scripts/Kits/Targeting/TargetingTestSupport.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"
#include "Scripts/Kits/Targeting/TargetingPhysicsBinding.h"

#include <cmath>
#include <cstdio>

namespace TargetingTest
{
using EngineObjectsTest::Recorded;
using Targeting::ColliderShape;

namespace
{
void RegisterOnce()
{
    // A function-local static is initialized on the first call alone, so the classes join the
    // image once per process however many fixtures are set up. A listener method must be listed
    // here, because NewListener finds it by its registered name and parameter count.
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(kGameImageFileName);
        ClassBuilder<TestCollider>(game, "Game", "TestCollider")
            .Field("m_Shape", &TestCollider::m_Shape)
            .Field("m_IsTrigger", &TestCollider::m_IsTrigger)
            .Field("m_Radius", &TestCollider::m_Radius)
            .Field("m_Height", &TestCollider::m_Height)
            .Field("m_Size", &TestCollider::m_Size);
        ClassBuilder<TestRigidbody>(game, "Game", "TestRigidbody")
            .Field("m_Kinematic", &TestRigidbody::m_Kinematic)
            .Field("m_Sleeping", &TestRigidbody::m_Sleeping);
        ClassBuilder<TestCollision>(game, "Game", "TestCollision").Field("m_Other", &TestCollision::m_Other);
        ClassBuilder<TargetingListener>(game, "Game", "TargetingListener")
            .Field("m_Tag", &TargetingListener::m_Tag)
            .Method("Notify", &TargetingListener::Notify)
            .Method("Progress", &TargetingListener::Progress)
            .Method("List", &TargetingListener::List)
            .Method("Source", &TargetingListener::Source)
            .Method("Hit", &TargetingListener::Hit)
            .Method("HitCollider", &TargetingListener::HitCollider);
        return true;
    }();
    (void)s_Registered;
}

TestCollider* Collider(TE::Component* collider)
{
    return static_cast<TestCollider*>(collider);
}

// The entries are positional, so their order must follow the members of PhysicsCalls. Component
// arguments are cast without a check, which holds because the table's own find and add calls give
// out nothing but the test types.
const Targeting::PhysicsCalls kTestPhysics = {
    [](TE::GameObject* object) -> TE::Component* { return object->GetComponent<TestCollider>(); },
    [](TE::Component* collider) { return static_cast<ColliderShape>(Collider(collider)->m_Shape); },
    [](TE::GameObject* object, ColliderShape shape) -> TE::Component* {
        TestCollider* collider = object->AddComponent<TestCollider>();
        collider->m_Shape = static_cast<int32_t>(shape);
        return collider;
    },
    [](TE::Component* collider) { return Collider(collider)->m_IsTrigger; },
    [](TE::Component* collider, bool trigger) { Collider(collider)->m_IsTrigger = trigger; },
    [](TE::Component* collider, float radius) { Collider(collider)->m_Radius = radius; },
    [](TE::Component* collider, const TE::Vector3& size) { Collider(collider)->m_Size = size; },
    [](TE::Component* collider, float radius, float height) {
        Collider(collider)->m_Radius = radius;
        Collider(collider)->m_Height = height;
    },
    [](TE::GameObject* object) -> TE::Component* { return object->GetComponent<TestRigidbody>(); },
    [](TE::GameObject* object) -> TE::Component* { return object->AddComponent<TestRigidbody>(); },
    [](TE::Component* body, bool kinematic) { static_cast<TestRigidbody*>(body)->m_Kinematic = kinematic; },
    [](TE::Component* body) { return static_cast<TestRigidbody*>(body)->m_Sleeping; },
    [](Tarnix::Object* collision) -> TE::Transform* {
        // The class must match exactly; an argument of another class gives null. The argument
        // itself must not be null, since its class is read first.
        return collision->GetClass() == TestCollision::StaticClass() ? static_cast<TestCollision*>(collision)->m_Other : nullptr;
    },
    [](const TE::Vector3& from, const TE::Vector3& to, int32_t mask) {
        // %g keeps six significant digits, so a float such as -1.23457e-38 takes 12 characters;
        // six of those and the 10 fixed characters make 82, which fits with the terminator.
        char cast[96];
        std::snprintf(cast, sizeof(cast), "(%g %g %g)->(%g %g %g)", from.x, from.y, from.z, to.x, to.y, to.z);
        // Logged before it is answered, so a cast shows up in Casts() even when no function is
        // set. The mask is not part of the text; only s_Linecast sees it.
        Casts().push_back(cast);
        return s_Linecast ? s_Linecast(from, to, mask) : false;
    },
};

void Send(TE::GameObject* object, const char* message, Tarnix::Object* argument)
{
    // DontRequireReceiver lets a test send a message to an object that has no handler for it
    // without an error being reported.
    object->SendMessage(Targeting::Text(message), argument, TE::SendMessageOptions::DontRequireReceiver);
}
} // namespace

TestCollision* TestCollision::New(TE::Transform* other)
{
    auto* collision = static_cast<TestCollision*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&collision->m_Other, other);
    return collision;
}

void TargetingListener::Record(const std::string& what)
{
    Recorded().push_back(Targeting::Utf8(m_Tag) + what);
    // The hook is moved out and cleared before it runs, so a hook that triggers further events
    // does not call itself again. The explicit null is needed because a moved-from std::function
    // has an unspecified state. The entry is already in the log, so whatever the hook causes is
    // recorded after it.
    std::function<void()> hook = std::move(s_Hook);
    s_Hook = nullptr;
    if (hook)
        hook();
}

void TargetingListener::Notify()
{
    Record("");
}

void TargetingListener::Progress(float progress)
{
    Record(" " + Targeting::FloatText(progress));
}

void TargetingListener::List(Targeting::TargetList* targets)
{
    // The filter edits the list before it is recorded, so the names in the log are those left
    // after the edit: if it removes B from A, B, C, the entry ends in " [A, C]".
    if (s_OnList)
        s_OnList(Targeting::Utf8(m_Tag), targets);
    Record(" [" + Names(targets) + "]");
}

void TargetingListener::Source(TE::MonoBehaviour* source)
{
    Record(" " + Targeting::NameOf(source));
}

void TargetingListener::Hit(Targeting::HitEffectList* effects, Targeting::Target target)
{
    // The pointer is kept as well as the text, so a test can check whether two events received the
    // same list.
    s_HitLists.push_back(effects);
    Record(" " + Targeting::NameOf(target.gameObject));
}

void TargetingListener::HitCollider(Targeting::HitEffectList* effects, Targeting::Target target, TE::Component* collider)
{
    s_HitLists.push_back(effects);
    Record(" " + Targeting::NameOf(target.gameObject) + " by " + Targeting::NameOf(collider));
}

Tarnix::Delegate* NewListener(Tarnix::Class* delegateClass, const char* tag, const char* method, int parameters)
{
    auto* listener = static_cast<TargetingListener*>(TargetingListener::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&listener->m_Tag, Targeting::Text(tag));
    // The delegate is bound to this listener instance, so several listeners can share one method
    // and still be told apart by their tags.
    return Tarnix::Delegate::Create(delegateClass, listener, TargetingListener::StaticClass()->FindOwnMethod(method, parameters));
}

std::vector<std::string>& Casts()
{
    static std::vector<std::string> s_Casts;
    return s_Casts;
}

std::string Names(Targeting::TargetList* list)
{
    std::string names;
    // An empty list gives an empty string; the list itself must not be null.
    for (int32_t i = 0; i < list->Count(); ++i)
        names += (i == 0 ? "" : ", ") + Targeting::NameOf((*list)[i].gameObject);
    return names;
}

void TargetingFixture::SetUp()
{
    PoolFixture::SetUp();
    // Runs after the base set-up and before any test can add a component of these classes.
    RegisterOnce();
    TargetingListener::s_Hook = nullptr;
    TargetingListener::s_OnList = nullptr;
    TargetingListener::s_HitLists.clear();
    s_Linecast = nullptr;
    Casts().clear();
    Targeting::SetPhysicsCalls(&kTestPhysics);
}

void TargetingFixture::TearDown()
{
    // Hooks and filters often capture objects or locals of the test, so they are dropped before
    // the base teardown starts. The physics double stays installed until that teardown is over.
    TargetingListener::s_Hook = nullptr;
    TargetingListener::s_OnList = nullptr;
    TargetingListener::s_HitLists.clear();
    s_Linecast = nullptr;
    PoolFixture::TearDown();
    // Back to the calls the kit registered.
    Targeting::InstallTargetingPhysicsBinding();
}

EngineObjectsTest::Calls TargetingFixture::Step(double seconds)
{
    // Throws away what was recorded before the frame, so the returned calls are those of this
    // frame alone.
    EngineObjectsTest::Take();
    *platform.clock += seconds;
    // The time manager must read the moved clock first; only then does StepFixedTime know how many
    // fixed steps are due. A long frame can run the fixed calls several times, a short one not at
    // all, and the dynamic calls run once after them.
    time->Update();
    while (time->StepFixedTime())
        delayedCalls->Update(kRunFixedFrameRate);
    delayedCalls->Update(kRunDynamicFrameRate);
    return EngineObjectsTest::Take();
}

EngineObjectsTest::Calls TargetingFixture::Steps(int count)
{
    // Joins the calls of the frames in order. Entries recorded before the first frame are lost, as
    // Step discards them; a count of 0 runs no frame and leaves the log alone.
    EngineObjectsTest::Calls all;
    for (int i = 0; i < count; ++i)
        for (std::string& call : Step())
            all.push_back(std::move(call));
    return all;
}

TE::GameObject* TargetingFixture::NewInactive(const char* name)
{
    TE::GameObject* object = NewWrapped(name);
    object->SetActive(false);
    return object;
}

Targeting::Targetable* TargetingFixture::NewTarget(const char* name, TE::Vector3 position, int32_t layer)
{
    TE::GameObject* object = NewWrapped(name);
    // Position, layer and collider are in place before the Targetable is added, so code that runs
    // as it is added already finds them.
    object->GetTransform()->SetPosition(position);
    object->SetLayer(layer);
    object->AddComponent<TestCollider>();
    return object->AddComponent<Targeting::Targetable>();
}

TestCollider* TargetingFixture::ColliderOf(TE::Component* component)
{
    return component->GetGameObject()->GetComponent<TestCollider>();
}

void TargetingFixture::Enter(TE::GameObject* object, TE::Component* other)
{
    Send(object, "OnTriggerEnter", ColliderOf(other));
}

void TargetingFixture::Exit(TE::GameObject* object, TE::Component* other)
{
    Send(object, "OnTriggerExit", ColliderOf(other));
}

void TargetingFixture::CollisionEnter(TE::GameObject* object, TE::Component* other)
{
    // Each message gets a new collision object, which the physics table unpacks back to the
    // other's transform.
    Send(object, "OnCollisionEnter", TestCollision::New(other->GetTransform()));
}

void TargetingFixture::CollisionExit(TE::GameObject* object, TE::Component* other)
{
    Send(object, "OnCollisionExit", TestCollision::New(other->GetTransform()));
}
} // namespace TargetingTest
