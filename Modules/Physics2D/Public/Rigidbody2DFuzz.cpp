// libFuzzer target: a 2-D rigid body read from stored bytes, the plain way and the
// type-tree-checked way, into loose bodies, which keep their invariants once repaired; and the
// plain way, unrepaired, into a body with a box collider on an inactive game object that is then
// activated, loaded and stepped, so the body is made from whatever the bytes hold and destroyed
// with its game object. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>

#include <cmath>

namespace
{
    // Filled once in LLVMFuzzerInitialize, after the types are registered, and shared by all
    // inputs. It is dereferenced without a null test, so the initializer has to run before the
    // first input.
    TypeTree* s_Tree;

    // A NaN fails both comparisons and so counts as out of range, which a test written as "below
    // low or above high" would let through.
    bool InRange(float value, float low, float high) { return value >= low && value <= high; }

    // Handed to ReadByBothReaders as the check on the objects its factory lambda makes; the cast
    // holds because that lambda creates only Rigidbody2D.
    void CheckRepaired(Object& object)
    {
        Rigidbody2D& body = static_cast<Rigidbody2D&>(object);
        body.CheckConsistency();
        if (!InRange(body.GetMass(), 0.0001f, 1000000.0f) || !InRange(body.GetLinearDrag(), 0.0f, 1000000.0f) ||
            !InRange(body.GetAngularDrag(), 0.0f, 1000000.0f) || !InRange(body.GetGravityScale(), -1000000.0f, 1000000.0f))
            __builtin_trap();
        // The unsigned cast lets one comparison cover both ends: a stored -1 turns into 4294967295
        // and traps just as a 4 does.
        if (uint32_t(body.GetBodyType()) >= 4u || uint32_t(body.GetSleepMode()) >= 3u || uint32_t(body.GetInterpolation()) >= 3u ||
            uint32_t(body.GetCollisionDetection()) >= 2u)
            __builtin_trap();
    }

    bool FiniteBody(const b2Body& body)
    {
        return std::isfinite(body.GetPosition().x) && std::isfinite(body.GetPosition().y) && std::isfinite(body.GetAngle()) &&
               std::isfinite(body.GetMass()) && std::isfinite(body.GetInertia());
    }

    void SimulateFrom(dynamic_array<uint8_t>& bytes)
    {
        GameObject* holder = CreateObjectFromCode<GameObject>();
        GameObjectUtility::AddComponent(*holder, Transform::GetTypeStatic());
        Rigidbody2D* body = static_cast<Rigidbody2D*>(GameObjectUtility::AddComponent(*holder, Rigidbody2D::GetTypeStatic()));
        GameObjectUtility::AddComponent(*holder, BoxCollider2D::GetTypeStatic());
        // CheckConsistency is not called here between the read and Activate, unlike in
        // CheckRepaired, so making the body has to cope with values outside the repaired ranges.
        DeserializeObjectFromBytes(*body, bytes, kIsCopyingObject);
        holder->Activate();
        body->AwakeFromLoad(kDefaultAwakeFromLoad);
        PhysicsManager2D* manager = GetPhysicsManager2D();
        PhysicsScene2D* scene = manager->GetPhysicsScene(0);
        manager->Simulate(scene, 0.02f);
        // Having no Box2D body after loading is an accepted outcome for some bytes; a body that
        // does exist must have come through the step with finite values.
        if (body->GetBody() != nullptr && !FiniteBody(*body->GetBody()))
            __builtin_trap();
        // The process is reused for many inputs, so nothing may stay in the scene. A Box2D body
        // that outlived its game object would show in the IsEmpty test below instead of disturbing
        // a later input.
        GameObjectUtility::DestroyObjectFully(holder);
        if (scene != nullptr && !scene->IsEmpty())
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Registration comes first because the managers and the type tree below are made from
    // registered types.
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterInputTypes();
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    });
    SetManagerBySlot(ManagerContext::kPhysics2DSettings, CreateObjectFromCode<Physics2DSettings>());
    SetManagerBySlot(ManagerContext::kTimeManager, CreateObjectFromCode<TimeManager>());
    s_Tree = BuildRunningTypeTreeOf(
        [] { return Object::CreateByType(Object::GetTypeStatic(), Rigidbody2D::GetTypeStatic(), 0, kMemDefault, kCreateObjectDefault); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared first so that it outlives everything else in the function and spans both the reads
    // and the simulation.
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(
        bytes, *s_Tree, [] { return Object::CreateByType(Object::GetTypeStatic(), Rigidbody2D::GetTypeStatic(), 0, kMemDefault, kCreateObjectDefault); },
        CheckRepaired);
    // Takes the same bytes as the two readers above, so one input covers loose objects and a
    // simulated one.
    SimulateFrom(bytes);
    return 0;
}
