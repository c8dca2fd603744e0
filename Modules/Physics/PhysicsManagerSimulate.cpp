// The simulation step of one scene and the transform sync before it.
#include "Modules/Physics/PhysicsManager.h"

#include "Modules/Physics/PhysicsGlobals.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/GameCode/MonoBehaviour.h"

#include <algorithm>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

// Advances one physics scene and keeps transforms and kit bodies in agreement around the step.
// Simulate flushes queued collider warnings, pushes transform changes into the kit, runs the kit,
// writes the poses back and then delivers events. Between steps, InterpolateBodies and
// ResetInterpolatedBodies overwrite transforms of bodies in the default scene, using the records
// that StorePreviousPoses refreshes before a step. After writing poses into transforms, all three
// consume the resulting change marks, so the next SyncTransforms does not feed them back. Loops
// that call out to handlers or components hold instance IDs and look each object up again.
#define TRELM_LOG_SOURCE "Modules/Physics/PhysicsManager"

namespace
{
// A negative index yields no bit, so an absent system adds nothing to a mask. The one is widened
// to 64 bits before the shift, so indices 0 to 63 work; 35 would not fit a 32-bit one.
uint64_t Bit(int32_t system)
{
    return system >= 0 ? uint64_t(1) << system : 0;
}

uint64_t ColliderSystems()
{
    const PhysicsGlobals& globals = GetPhysicsGlobals();
    return Bit(globals.colliderScaleSystem) | Bit(globals.colliderPoseSystem);
}

uint64_t BodySystems()
{
    const PhysicsGlobals& globals = GetPhysicsGlobals();
    return Bit(globals.bodyPositionSystem) | Bit(globals.bodyRotationSystem);
}

// The write-back's own transform changes are no changes to push back into the kit.
void ConsumeTransformInterests()
{
    const uint64_t systems = ColliderSystems() | BodySystems();
    if (systems == 0)
        return;
    TransformChangeDispatch::AccessArray pairs;
    TransformChangeDispatch::MaskArray masks;
    // The gathered arrays are dropped: the call is made only to take the pending changes, so that
    // the next sync does not see them.
    GetTransformChangeDispatch().GatherChangedWithMasks(systems, pairs, masks);
}

// A body without an actor counts as asleep, so callers that skip sleepers never ask it for a pose.
bool Sleeps(const Rigidbody& body)
{
    return body.GetActor() == nullptr || body.GetActor()->IsSleeping();
}

// Before each step: every record's stale mark goes; interpolated bodies keep their pose.
void StorePreviousPoses(PhysicsScene& scene)
{
    const List<InterpolationRecord>& records = scene.GetInterpolationRecords();
    for (ListNode<InterpolationRecord>* node = records.first(); node != records.end(); node = node->GetNext())
    {
        InterpolationRecord& record = *node->GetOwner();
        // Cleared on every record, whatever its mode. InterpolateBodies skips marked records, so a
        // mark set after this point keeps the body out until the next step.
        record.resetPending = 0;
        // Only mode 1 blends from an earlier pose; the other mode extrapolates from the current
        // one and needs nothing stored.
        if (record.body->GetInterpolation() == 1)
            record.body->GetPose(record.previousPosition, record.previousRotation);
    }
}

// Bucket by bucket, parents before children: the kit's poses into the transforms.
void WriteBack(PhysicsScene& scene)
{
    // IDs are collected before any transform is written, because a velocity message handler may
    // destroy bodies and so change the lists being walked.
    dynamic_array<int32_t> bodies(kMemTempAlloc);
    // Depth order matters because moving a parent transform carries its children along: a child
    // written first would be dragged off its kit pose.
    for (int depth = 0; depth < PhysicsScene::kDepthBuckets; ++depth)
    {
        const List<Rigidbody>& bucket = scene.GetBodies(depth);
        for (ListNode<Rigidbody>* node = bucket.first(); node != bucket.end(); node = node->GetNext())
            bodies.push_back(node->GetOwner()->GetInstanceID());
    }
    const uint32_t velocityBit = SupportedMessageBit(EngineMessages::kOnDidVelocityChangeMessage);
    for (int32_t id : bodies)
    {
        Rigidbody* body = dynamic_cast<Rigidbody*>(Object::IDToPointer(id));
        if (body == nullptr || body->GetActor() == nullptr || body->GetGameObjectPtr() == nullptr)
            continue;
        // A sleeping body is still written when its parent body is awake, since the parent's new
        // transform has just moved the child's.
        if (Sleeps(*body) && (body->GetParentBody() == nullptr || Sleeps(*body->GetParentBody())))
            continue;
        // For these bodies the transform is the source, so the pose goes into the kit instead of
        // coming out. The continue also skips constraints and the velocity message.
        if (body->GetIsKinematic() && body->GetTargetFromTransform())
        {
            body->SyncPoseFromTransform(true);
            continue;
        }
        // Must come before the pose is read, so that the transform receives the constrained pose.
        if (body->GetConstraints() != 0)
            body->ApplyConstraints();
        Vector3f position;
        Quaternionf rotation;
        body->GetPose(position, rotation);
        GameObject& gameObject = body->GetGameObject();
        gameObject.GetTransformPtr()->SetPositionAndRotation(position, rotation);
        if (gameObject.GetSupportedMessages() & velocityBit)
        {
            Vector3f velocity = body->GetVelocity();
            MessageData data;
            data.type = &NonObjectTypes::Vector3f;
            // Points at a local, so receivers may use the velocity only during the send.
            data.pointerValue = &velocity;
            gameObject.SendMessageAny(EngineMessages::kOnDidVelocityChangeMessage, &data);
        }
    }
}

struct RecordAtDepth
{
    InterpolationRecord* record;
    int depth;
};

// Counts ancestors by walking to the root: a root gives 0, its grandchild 2.
int DepthOf(Transform& transform)
{
    int depth = 0;
    for (Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

// The separator is added only between two non-empty parts, so a warning without a context gets no
// trailing space.
void Join(core::string& text, const char* separator, const core::string& part)
{
    if (!text.empty() && !part.empty())
        text += separator;
    text += part;
}
}

// Nothing is logged here; the text is copied and waits for FlushWarnings. A false asWarning makes
// it an error.
void PhysicsManager::AddColliderWarning(int32_t colliderID, const char* message, bool asWarning)
{
    m_Warnings.push_back({colliderID, core::string(message), asWarning});
}

// Compacts in place and keeps the order: with IDs 4, 7, 4, 9, removing 4 leaves 7, 9.
void PhysicsManager::RemoveColliderWarnings(int32_t colliderID)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Warnings.size(); ++i)
        if (m_Warnings[i].colliderID != colliderID)
            m_Warnings[kept++] = m_Warnings[i];
    // kept never exceeds the old size, so this only shrinks and the filler element is never
    // stored.
    m_Warnings.resize_initialized(kept, PendingWarning {0, core::string(), false});
}

void PhysicsManager::FlushWarnings()
{
    // Moved out first: a log handler may add warnings or destroy colliders.
    dynamic_array<PendingWarning> pending(kMemTempAlloc);
    // Warnings added while the loop runs land in the emptied member and wait for the next flush.
    pending.swap(m_Warnings);
    for (const PendingWarning& warning : pending)
    {
        // The collider may be gone since the warning was queued; the message is then logged
        // without a hierarchy path.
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
    // The null test comes first because the last test dereferences the scene. The step test is
    // written as a negated comparison so that NaN is refused along with zero and negative values.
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
    // Runs before the kit check, so queued warnings are logged even when the kit is not running.
    FlushWarnings();
    if (!IsKitRunning())
        return;
    // Runs before the empty test below, so transform changes reach the kit even if this scene has
    // nothing to step.
    SyncTransforms();
    CompletePendingJobs();
    // Handlers of the flushed warnings may have released scenes: look the handle up again.
    scene = GetPhysicsScene(handle);
    if (scene == nullptr || scene->IsEmpty())
        return;

    // Has to precede the step: afterwards the previous pose would equal the new one and
    // interpolation would have nothing to blend.
    StorePreviousPoses(*scene);
    const TimeManager* time = GetTimeManagerPtr();
    // Stays set until the events are delivered, so a handler that calls Simulate on this scene is
    // refused.
    scene->SetSimulating(true);
    scene->SetLastStep(time != nullptr ? time->GetFixedTime() : 0.0, step);

    PhysicsGlobals& globals = GetPhysicsGlobals();
    PhysicsKit::Scene& kitScene = *scene->GetKitScene();
    globals.Prepare(kitScene);
    const bool started = kitScene.Simulate(step, &globals);
    // Done whether or not the step started; waiting and fetching results happen only when it did.
    globals.RemoveReference();
    if (started)
    {
        globals.Wait();
        kitScene.FetchResults();
    }
    WriteBack(*scene);
    // Placed between write-back and events: transforms moved by event handlers stay pending for
    // the next sync instead of being discarded here.
    ConsumeTransformInterests();
    scene->DeliverEvents();
    // A handler may have released the scene.
    if ((scene = GetPhysicsScene(handle)) != nullptr)
        scene->SetSimulating(false);
}

void PhysicsManager::InterpolateBodies()
{
    PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    const TimeManager* time = GetTimeManagerPtr();
    if (scene == nullptr || time == nullptr || scene->GetInterpolationRecords().empty())
        return;
    // Pending transform changes go into the kit first; otherwise the writes below would overwrite
    // them and the final consume would drop them.
    SyncTransforms();
    const double elapsed = time->GetCurTime() - scene->GetLastStepTime();
    const double length = scene->GetLastStepLength();
    // With a step of 0.02, 0.015 seconds after it gives 0.75, and 0.03 seconds is clamped to 1. A
    // zero length gives 1, the current kit pose.
    const float t = length > 0.0 ? float(std::clamp(elapsed / length, 0.0, 1.0)) : 1.0f;
    dynamic_array<RecordAtDepth> records(kMemTempAlloc);
    const List<InterpolationRecord>& list = scene->GetInterpolationRecords();
    for (ListNode<InterpolationRecord>* node = list.first(); node != list.end(); node = node->GetNext())
        records.push_back({node->GetOwner(), DepthOf(*node->GetOwner()->body->GetGameObject().GetTransformPtr())});
    // Parents are written before children, as in WriteBack; equal depths keep their list order.
    std::stable_sort(records.begin(), records.end(), [](const RecordAtDepth& a, const RecordAtDepth& b) { return a.depth < b.depth; });
    for (const RecordAtDepth& entry : records)
    {
        const InterpolationRecord& record = *entry.record;
        Rigidbody& body = *record.body;
        if (record.resetPending || Sleeps(body))
            continue;
        Vector3f position;
        Quaternionf rotation;
        body.GetPose(position, rotation);
        if (body.GetInterpolation() == 1)
        {
            // With t at 0.75, a move from 1 to 3 shows 2.5, so the shown pose trails the kit by up
            // to one step.
            position = record.previousPosition + (position - record.previousPosition) * t;
            rotation = QuaternionSlerp(record.previousRotation, rotation, t);
        }
        else
        {
            // Extrapolation uses the unclamped time: a velocity of 4 after 0.01 seconds adds 0.04.
            const float e = float(elapsed);
            position = position + body.GetVelocity() * e;
            const Vector3f omega = body.GetAngularVelocity();
            const float speed = Magnitude(omega);
            // Avoids dividing by a near-zero speed when the axis is derived; such a body keeps its
            // kit rotation.
            if (speed > 1e-5f)
            {
                // A quaternion holds half the turned angle: 2 radians per second over 0.01 seconds
                // turns 0.02, so half is 0.01.
                const float half = speed * e * 0.5f;
                const Vector3f axis = omega / speed;
                Quaternionf turn(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
                const float norm = Magnitude(turn);
                if (norm >= 1e-5f)
                    rotation = (turn * (1.0f / norm)) * rotation;
            }
        }
        body.GetGameObject().GetTransformPtr()->SetPositionAndRotation(position, rotation);
    }
    ConsumeTransformInterests();
}

// Puts the plain kit poses back into the transforms, replacing what InterpolateBodies showed.
// Unlike there, a pending reset mark does not exclude a body.
void PhysicsManager::ResetInterpolatedBodies()
{
    PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    if (scene == nullptr || scene->GetInterpolationRecords().empty())
        return;
    SyncTransforms();
    const List<InterpolationRecord>& list = scene->GetInterpolationRecords();
    for (ListNode<InterpolationRecord>* node = list.first(); node != list.end(); node = node->GetNext())
    {
        Rigidbody& body = *node->GetOwner()->body;
        if (Sleeps(body))
            continue;
        Vector3f position;
        Quaternionf rotation;
        body.GetPose(position, rotation);
        body.GetGameObject().GetTransformPtr()->SetPositionAndRotation(position, rotation);
    }
    ConsumeTransformInterests();
}

void PhysicsManager::SyncTransforms()
{
    const PhysicsGlobals& globals = GetPhysicsGlobals();
    if (const uint64_t bodySystems = BodySystems(); bodySystems != 0)
    {
        TransformChangeDispatch::AccessArray pairs;
        TransformChangeDispatch::MaskArray masks;
        GetTransformChangeDispatch().GatherChangedWithMasks(bodySystems, pairs, masks);
        dynamic_array<int32_t> bodies(kMemTempAlloc);
        dynamic_array<uint8_t> kinds(kMemTempAlloc);
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            Transform* transform = pairs[i].hierarchy->m_Owner[pairs[i].index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (gameObject == nullptr)
                continue;
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                Trelm::Component* component = gameObject->GetComponentPtrAtIndex(c);
                if (component != nullptr && component->IsDerivedFrom(Rigidbody::GetTypeStatic()))
                {
                    bodies.push_back(component->GetInstanceID());
                    // Bit 1 means the position changed and bit 2 the rotation, so 3 means both.
                    // The break after it takes only the first body on a game object.
                    kinds.push_back(uint8_t(((masks[i] & Bit(globals.bodyPositionSystem)) ? 1 : 0) | ((masks[i] & Bit(globals.bodyRotationSystem)) ? 2 : 0)));
                    break;
                }
            }
        }
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            Rigidbody* body = dynamic_cast<Rigidbody*>(Object::IDToPointer(bodies[i]));
            if (body == nullptr || body->GetGameObjectPtr() == nullptr)
                continue;
            Transform& transform = *body->GetGameObject().GetTransformPtr();
            // When both parts changed, one full pose sync replaces two separate updates.
            if (kinds[i] == 3)
                body->SyncPoseFromTransform(true);
            else if (kinds[i] == 1)
                body->SetPosition(transform.GetPosition(), true, true);
            else if (kinds[i] == 2)
                body->SetRotation(transform.GetRotation(), true, true);
        }
    }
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
        // The bits differ from the body pass: 1 is a pose change here and 2 a scale change.
        const uint8_t kind = uint8_t(((masks[i] & Bit(globals.colliderPoseSystem)) ? 1 : 0) | ((masks[i] & Bit(globals.colliderScaleSystem)) ? 2 : 0));
        // There is no break in this loop: every collider on the game object has to hear of the
        // change.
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
