// libFuzzer target: a 2-D collider or material read from stored bytes. The first byte picks the
// class (box, edge, polygon, material); the rest is read the plain way and the type-tree-checked
// way into loose objects, which keep their invariants once repaired; and the plain way, unrepaired,
// into a collider on an inactive game object that is then activated, so the shapes are made from
// whatever the bytes hold (refused, dropped or cut up) and destroyed with it. Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
    const TypeRecord* s_Types[4];
    TypeTree* s_Trees[4];

    bool Finite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
    bool InRange(float value, float low, float high) { return value >= low && value <= high; }

    void CheckRepaired(Object& object)
    {
        object.CheckConsistency();
        if (PhysicsMaterial2D* material = dynamic_cast<PhysicsMaterial2D*>(&object))
        {
            if (!InRange(material->GetFriction(), 0.0f, 100000.0f) || !InRange(material->GetBounciness(), 0.0f, 100000.0f))
                __builtin_trap();
            return;
        }
        Collider2D& collider = static_cast<Collider2D&>(object);
        if (!InRange(collider.GetDensity(), 0.0f, 1000000.0f) || !Finite(collider.GetOffset()))
            __builtin_trap();
        if (BoxCollider2D* box = dynamic_cast<BoxCollider2D*>(&collider))
            if (!Finite(box->GetSize()) || box->GetSize().x < 0.0001f || box->GetSize().y < 0.0001f || !InRange(box->GetEdgeRadius(), 0.0f, 1000000.0f))
                __builtin_trap();
        if (EdgeCollider2D* edge = dynamic_cast<EdgeCollider2D*>(&collider))
        {
            if (!InRange(edge->GetEdgeRadius(), 0.0f, 1000000.0f))
                __builtin_trap();
            for (const Vector2f& point : edge->GetPoints())
                if (!Finite(point))
                    __builtin_trap();
        }
        if (PolygonCollider2D* polygon = dynamic_cast<PolygonCollider2D*>(&collider))
            for (size_t p = 0; p < polygon->GetPoints().GetPathCount(); ++p)
                for (const Vector2f& point : polygon->GetPoints().GetPath(p))
                    if (!Finite(point))
                        __builtin_trap();
    }

    // Unrepaired bytes into an attached collider, then its shapes made and destroyed.
    void MakeShapesFrom(const TypeRecord* type, dynamic_array<uint8_t>& bytes)
    {
        GameObject* holder = CreateObjectFromCode<GameObject>();
        GameObjectUtility::AddComponent(*holder, Transform::GetTypeStatic());
        Trelm::Component* collider = GameObjectUtility::AddComponent(*holder, type);
        if (collider != nullptr)
        {
            DeserializeObjectFromBytes(*collider, bytes, kIsCopyingObject);
            holder->Activate();
        }
        GameObjectUtility::DestroyObjectFully(holder);
        PhysicsScene2D* scene = GetPhysicsManager2D()->GetPhysicsScene(0);
        if (scene != nullptr && !scene->IsEmpty())
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // As the player has: a tiled box collider's outlines are made on a job.
    InitializeJobSystem();
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    });
    s_Types[0] = BoxCollider2D::GetTypeStatic();
    s_Types[1] = EdgeCollider2D::GetTypeStatic();
    s_Types[2] = PolygonCollider2D::GetTypeStatic();
    s_Types[3] = PhysicsMaterial2D::GetTypeStatic();
    for (int i = 0; i < 4; ++i)
    {
        Object* prototype = Object::CreateByType(Object::GetTypeStatic(), s_Types[i], 0, kMemDefault, kCreateObjectDefault);
        s_Trees[i] = BuildRunningTypeTree(*prototype);
        Object::DestroyObject(prototype);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TestLogCapture quiet;
    const int kind = data[0] % 4;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data + 1, size - 1);

    ReadByBothReaders(
        bytes, *s_Trees[kind], [&] { return Object::CreateByType(Object::GetTypeStatic(), s_Types[kind], 0, kMemDefault, kCreateObjectDefault); },
        CheckRepaired);

    if (kind != 3)
        MakeShapesFrom(s_Types[kind], bytes);
    return 0;
}
