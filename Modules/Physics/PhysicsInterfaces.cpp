#include "Modules/Physics/PhysicsInterfaces.h"

#include "Modules/Physics/PhysicsCollision.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
class PhysicsInterface final : public IPhysics
{
public:
    int32_t CreatePhysicsScene() override { return PhysicsManager::CreatePhysicsScene(); }
    void DestroyPhysicsScene(int32_t handle) override { PhysicsManager::ReleasePhysicsScene(handle); }
    int32_t GetDefaultPhysicsScene() const override { return PhysicsManager::GetDefaultPhysicsSceneHandle(); }
    Tarnix::Object* ConvertCollision(const void* record) override
    {
        return record != nullptr ? ::ConvertCollision(*static_cast<const ContactRecord*>(record)) : nullptr;
    }
};

PhysXRaycast s_Raycast;
PhysicsInterface s_Physics;
}

void PublishPhysicsInterfaces()
{
    SetIRaycast(&s_Raycast);
    SetIPhysics(&s_Physics);
}

void WithdrawPhysicsInterfaces()
{
    if (GetIRaycast() == &s_Raycast)
        SetIRaycast(nullptr);
    if (GetIPhysics() == &s_Physics)
        SetIPhysics(nullptr);
}
