// libFuzzer target: a box, sphere or capsule collider or a rigid body read from stored bytes. The
// first byte picks the class; the rest is read the plain way and the type-tree-checked way into
// loose objects, and the plain way into one on an inactive game object that is then activated,
// so its shape or actor is made from whatever the bytes hold (a clamped size, a refused one, a
// direction outside 0-2; any mass, drag, flags and modes of a body, which a kit step then moves
// under a box collider) and destroyed with it; the scene must be empty afterwards. Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
constexpr int kKinds = 4;
const TypeRecord* s_ColliderTypes[kKinds];
TypeTree* s_ColliderTrees[kKinds];

// A shape's sizes are positive and finite, or there is no shape.
void CheckShape(Collider& collider)
{
    PhysicsKit::Shape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    if (!PhysicsKit::IsValid(shape->GetGeometry()))
        __builtin_trap();
    if (CapsuleCollider* capsule = dynamic_cast<CapsuleCollider*>(&collider))
        if (capsule->GetDirection() < 0 || capsule->GetDirection() > 2)
            __builtin_trap();
}

void MakeShapeFrom(const TypeRecord* type, dynamic_array<uint8_t>& bytes)
{
    GameObject* holder = CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(*holder, Transform::GetTypeStatic());
    const bool body = type == Rigidbody::GetTypeStatic();
    if (body)
        GameObjectUtility::AddComponent(*holder, BoxCollider::GetTypeStatic());
    Trelm::Component* collider = GameObjectUtility::AddComponent(*holder, type);
    if (collider != nullptr)
    {
        holder->Deactivate(0);
        DeserializeObjectFromBytes(*collider, bytes, kIsCopyingObject);
        holder->Activate();
        if (Collider* made = dynamic_cast<Collider*>(Object::IDToPointer(collider->GetInstanceID())))
            CheckShape(*made);
        PhysicsScene* scene = PhysicsManager::GetPhysicsScene(PhysicsManager::GetDefaultPhysicsSceneHandle());
        if (body && scene != nullptr && scene->GetKitScene() != nullptr && scene->GetKitScene()->Simulate(0.02f, nullptr))
            scene->GetKitScene()->FetchResults();
    }
    GameObjectUtility::DestroyObjectFully(holder);
    PhysicsScene* scene = PhysicsManager::GetPhysicsScene(PhysicsManager::GetDefaultPhysicsSceneHandle());
    if (scene != nullptr && !scene->IsEmpty())
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterPhysicsTypes);
    s_ColliderTypes[0] = BoxCollider::GetTypeStatic();
    s_ColliderTypes[1] = SphereCollider::GetTypeStatic();
    s_ColliderTypes[2] = CapsuleCollider::GetTypeStatic();
    s_ColliderTypes[3] = Rigidbody::GetTypeStatic();
    for (int i = 0; i < kKinds; ++i)
    {
        Object* prototype = Object::CreateByType(Object::GetTypeStatic(), s_ColliderTypes[i], 0, kMemDefault, kCreateObjectDefault);
        s_ColliderTrees[i] = BuildRunningTypeTree(*prototype);
        Object::DestroyObject(prototype);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TestLogCapture quiet;
    const int kind = data[0] % kKinds;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data + 1, size - 1);
    ReadByBothReaders(
        bytes, *s_ColliderTrees[kind],
        [&] { return Object::CreateByType(Object::GetTypeStatic(), s_ColliderTypes[kind], 0, kMemDefault, kCreateObjectDefault); },
        [](Object& object) { object.CheckConsistency(); });
    MakeShapeFrom(s_ColliderTypes[kind], bytes);
    return 0;
}
