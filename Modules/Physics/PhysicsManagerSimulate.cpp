// The simulation step of one scene and the transform sync before it.
#include "Modules/Physics/PhysicsManager.h"

#include "Modules/Physics/PhysicsGlobals.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#define TRELM_LOG_SOURCE "Modules/Physics/PhysicsManager"

namespace
{
uint64_t Bit(int32_t system)
{
    return system >= 0 ? uint64_t(1) << system : 0;
}

uint64_t ColliderSystems()
{
    const PhysicsGlobals& globals = GetPhysicsGlobals();
    return Bit(globals.colliderScaleSystem) | Bit(globals.colliderPoseSystem);
}

// The write-back's own transform changes are no changes to push back into the kit.
void ConsumeTransformInterests()
{
    const uint64_t systems = ColliderSystems();
    if (systems == 0)
        return;
    TransformChangeDispatch::AccessArray pairs;
    TransformChangeDispatch::MaskArray masks;
    GetTransformChangeDispatch().GatherChangedWithMasks(systems, pairs, masks);
}

void Join(core::string& text, const char* separator, const core::string& part)
{
    if (!text.empty() && !part.empty())
        text += separator;
    text += part;
}
}

void PhysicsManager::AddColliderWarning(int32_t colliderID, const char* message, bool asWarning)
{
    m_Warnings.push_back({colliderID, core::string(message), asWarning});
}

void PhysicsManager::RemoveColliderWarnings(int32_t colliderID)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Warnings.size(); ++i)
        if (m_Warnings[i].colliderID != colliderID)
            m_Warnings[kept++] = m_Warnings[i];
    m_Warnings.resize_initialized(kept, PendingWarning {0, core::string(), false});
}

void PhysicsManager::FlushWarnings()
{
    // Moved out first: a log handler may add warnings or destroy colliders.
    dynamic_array<PendingWarning> pending(kMemTempAlloc);
    pending.swap(m_Warnings);
    for (const PendingWarning& warning : pending)
    {
        const Object* object = Object::IDToPointer(warning.colliderID);
        const core::string context = object != nullptr ? GameObjectUtility::GetHierarchyPathDescription(object) : core::string();
        core::string text = warning.message;
        Join(text, " ", context);
        TRELM_LOG_MODE(warning.asWarning ? LogMode::kWarning : LogMode::kError, __LINE__, warning.colliderID, "%s", text.c_str());
    }
}

void PhysicsManager::Simulate(int32_t handle, float step)
{
    PhysicsScene* scene = GetPhysicsScene(handle);
    const char* refusal = nullptr;
    if (scene == nullptr)
        refusal = "Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run.";
    else if (!(step > 0.0f))
        refusal = "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run.";
    else if (scene->IsSimulating())
        refusal = "Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause many side effects therefore the simulation was not run.";
    if (refusal != nullptr)
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "%s", refusal);
        return;
    }
    FlushWarnings();
    if (!IsKitRunning())
        return;
    SyncTransforms();
    CompletePendingJobs();
    // Handlers of the flushed warnings may have released scenes: look the handle up again.
    scene = GetPhysicsScene(handle);
    if (scene == nullptr || scene->IsEmpty())
        return;

    const TimeManager* time = GetTimeManagerPtr();
    scene->SetSimulating(true);
    scene->SetLastStep(time != nullptr ? time->GetFixedTime() : 0.0, step);

    PhysicsGlobals& globals = GetPhysicsGlobals();
    PhysicsKit::Scene& kitScene = *scene->GetKitScene();
    globals.Prepare(kitScene);
    const bool started = kitScene.Simulate(step, &globals);
    globals.RemoveReference();
    if (started)
    {
        globals.Wait();
        kitScene.FetchResults();
    }
    ConsumeTransformInterests();
    scene->SetSimulating(false);
}

void PhysicsManager::SyncTransforms()
{
    const PhysicsGlobals& globals = GetPhysicsGlobals();
    const uint64_t systems = ColliderSystems();
    if (systems == 0)
        return;
    TransformChangeDispatch::AccessArray pairs;
    TransformChangeDispatch::MaskArray masks;
    GetTransformChangeDispatch().GatherChangedWithMasks(systems, pairs, masks);
    // A collider's update may destroy nothing, but each is found again through the registry:
    // gather the IDs first.
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    dynamic_array<uint8_t> kinds(kMemTempAlloc);
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        Transform* transform = pairs[i].hierarchy->m_Owner[pairs[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        const uint8_t kind = uint8_t(((masks[i] & Bit(globals.colliderPoseSystem)) ? 1 : 0) | ((masks[i] & Bit(globals.colliderScaleSystem)) ? 2 : 0));
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Trelm::Component* component = gameObject->GetComponentPtrAtIndex(c);
            if (component != nullptr && component->IsDerivedFrom(Collider::GetTypeStatic()))
            {
                colliders.push_back(component->GetInstanceID());
                kinds.push_back(kind);
            }
        }
    }
    for (size_t i = 0; i < colliders.size(); ++i)
        if (Collider* collider = dynamic_cast<Collider*>(Object::IDToPointer(colliders[i])))
            collider->TransformChanged((kinds[i] & 1) != 0, (kinds[i] & 2) != 0, false);
}

void PhysicsManager::SyncTransformsIfAuto()
{
    if (m_AutoSyncTransforms)
        SyncTransforms();
}
