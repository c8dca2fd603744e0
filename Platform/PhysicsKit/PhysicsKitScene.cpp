// Scenes: their actors and shapes in kit order, the step through the host's dispatcher, the
// broad-phase regions.
#include "Platform/PhysicsKit/PhysicsKitBullet.h"

#include <algorithm>
#include <thread>

namespace PhysicsKit
{
// The count lives in the task but is changed through m_Tm, so a task needs its manager before
// either call. SetContinuation sets it; a task built by its caller has m_Tm and m_RefCount set by
// hand.
void LightCpuTask::AddReference() { m_Tm->AddReference(*this); }
void LightCpuTask::RemoveReference() { m_Tm->DecrementReference(*this); }

// Drops the reference that SetContinuation took on the continuation; if it was the last one, the
// continuation is submitted here.
void LightCpuTask::Release()
{
    if (m_Cont)
        m_Cont->RemoveReference();
}

void LightCpuTask::SetContinuation(TaskManager& manager, LightCpuTask* continuation)
{
    m_Tm = &manager;
    // One reference belongs to whoever set the task up, so it cannot be submitted before that
    // reference is removed.
    m_RefCount = 1;
    m_Cont = continuation;
    if (continuation)
    {
        // AddReference goes through m_Tm, so a continuation without a manager gets this one first.
        // Its count is not reset: references its caller holds still delay it.
        if (!continuation->m_Tm)
            continuation->m_Tm = &manager;
        continuation->AddReference();
    }
}

void SceneTaskManager::AddReference(LightCpuTask& task)
{
    std::atomic_ref<int32_t>(task.m_RefCount).fetch_add(1, std::memory_order_acq_rel);
}

// Nothing of this object is read after the submission: the last task may let its owner go.
void SceneTaskManager::DecrementReference(LightCpuTask& task)
{
    // Copied before the decrement: once this reference is gone, another thread may drop the last
    // one and submit the task.
    CpuDispatcher* target = dispatcher;
    // fetch_sub gives the value before the subtraction, so 1 means this call removed the last
    // reference. Just one caller sees it, and the task is submitted once.
    if (std::atomic_ref<int32_t>(task.m_RefCount).fetch_sub(1, std::memory_order_acq_rel) == 1)
        target->SubmitTask(task);
}

namespace
{
bool ValidBounds(const Bounds3& b)
{
    return IsFinite(b.minimum) && IsFinite(b.maximum) && b.minimum.x <= b.maximum.x && b.minimum.y <= b.maximum.y
        && b.minimum.z <= b.maximum.z;
}

// Queries test the cached pose and bounds, not the actor, so this must run again whenever the
// shape moves. The bounds are computed from the pose and come second.
void Place(SceneEntry& entry)
{
    entry.pose = ShapeWorldPose(*entry.shape);
    entry.bounds = ConservativeBounds(entry.shape->geometry, entry.pose);
}
}

Scene* Physics::CreateScene(const SceneDesc& desc)
{
    // A threshold of 0 is accepted. NaN would pass the comparison with 0, hence the isfinite test.
    if (!desc.cpuDispatcher || !desc.filterShader || !IsFinite(desc.gravity) || !std::isfinite(desc.bounceThresholdVelocity)
        || desc.bounceThresholdVelocity < 0)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "CreateScene: invalid descriptor (dispatcher, filter shader, gravity and bounce threshold are required).");
        return nullptr;
    }
    auto* scene = KitNew<SceneImpl>("Scene");
    if (!scene)
        return nullptr;
    scene->desc = desc;
    scene->taskManager.dispatcher = desc.cpuDispatcher;
    scene->stepTask.scene = scene;
    // The scene owns the world; Release deletes it just before the scene itself.
    scene->bullet = new BulletWorld(*scene);
    return scene;
}

// The binary search relies on entries being sorted by order: shapes are appended with rising
// numbers and compaction keeps their sequence. The pointer is compared too, because a hole keeps
// its number and a shape of another scene may carry the same one. Null means the shape is not
// here.
SceneEntry* SceneImpl::Find(const ShapeImpl& shape)
{
    auto found = std::lower_bound(entries.begin(), entries.end(), shape.sceneOrder,
        [](const SceneEntry& entry, uint64_t order) { return entry.order < order; });
    return found != entries.end() && found->order == shape.sceneOrder && found->shape == &shape ? &*found : nullptr;
}

void SceneImpl::EndQuery()
{
    // Queries can nest, so the holes left by removals are closed only when the outermost one ends.
    if (--queryDepth == 0)
        CompactIfSparse();
}

// Removed shapes leave holes (queries skip them); the list closes up once they are half of it,
// so removing many shapes costs each a constant share instead of a shift of all behind it.
void SceneImpl::CompactIfSparse()
{
    // Running queries hold indices, so nothing may shift under them. The share must exceed half:
    // with 10 entries the fifth hole changes nothing (10 <= 10), the sixth closes the list to 4.
    if (queryDepth > 0 || 2 * holes <= entries.size())
        return;
    // remove_if keeps the remaining entries in sequence, which Find depends on.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const SceneEntry& e) { return !e.shape; }), entries.end());
    holes = 0;
    broadPhase.Changed();
}

void SceneShapeAdded(SceneImpl& scene, ShapeImpl& shape)
{
    // A shape that is removed and added again gets a new, higher number and so goes to the end of
    // the kit order.
    shape.sceneOrder = scene.nextOrder++;
    SceneEntry entry;
    entry.order = shape.sceneOrder;
    entry.shape = &shape;
    Place(entry);
    scene.entries.push_back(entry);
    // This also reaches a running query: its cursor sees the change count differ and goes on entry
    // by entry.
    scene.broadPhase.Changed();
}

void SceneShapeRemoved(SceneImpl& scene, ShapeImpl& shape)
{
    SceneEntry* entry = scene.Find(shape);
    if (!entry)
        return;
    // The broad phase's indices stay good: its leaves skip holes.
    entry->shape = nullptr;
    // The hole keeps its order number, so the list stays sorted for Find.
    ++scene.holes;
    scene.CompactIfSparse();
}

void SceneShapeMoved(SceneImpl& scene, ShapeImpl& shape)
{
    if (SceneEntry* entry = scene.Find(shape))
    {
        Place(*entry);
        scene.broadPhase.Changed();
    }
}

// Entries cache world poses, so a moved actor needs each of its shapes placed again. Their kit
// order does not change.
void SceneActorMoved(SceneImpl& scene, ActorImpl& actor)
{
    for (ShapeImpl* shape : actor.shapes)
        SceneShapeMoved(scene, *shape);
}

bool Scene::Simulate(float step, LightCpuTask* completionTask)
{
    auto* self = Impl(this);
    if (self->simulating)
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "Scene::Simulate: a step is running; fetch its results first.");
        return false;
    }
    if (!std::isfinite(step) || step <= 0)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Scene::Simulate: the step must be finite and positive.");
        return false;
    }
    self->simulating = true;
    self->stepTask.step = step;
    // This must come before RemoveReference: the task may run inside that call, and clearing the
    // flag afterwards would leave FetchResults waiting forever.
    self->stepTask.done.store(false, std::memory_order_relaxed);
    self->stepTask.SetContinuation(self->taskManager, completionTask);
    // Removes the one reference SetContinuation gave, so the count falls from 1 to 0 and the step
    // is submitted here.
    self->stepTask.RemoveReference();
    return true;
}

bool Scene::FetchResults()
{
    auto* self = Impl(this);
    if (!self->simulating)
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "Scene::FetchResults: no step is running.");
        return false;
    }
    // Blocks the caller until the step is done. The acquire load keeps the reads below from moving
    // ahead of it.
    while (!self->stepTask.done.load(std::memory_order_acquire))
        std::this_thread::yield();
    // Still simulating while the callback runs: it cannot start another step.
    if (self->bullet)
        DeliverReports(*self);
    self->simulating = false;
    return true;
}

bool Scene::IsSimulating() const { return Impl(this)->simulating; }

uint32_t Scene::GetActorCount(uint32_t typeFlags) const
{
    uint32_t count = 0;
    // An actor that is not static counts as dynamic, and with both flags set each actor still
    // counts once.
    for (const ActorImpl* actor : Impl(this)->actors)
        count += (typeFlags & (actor->type == ActorType::kRigidStatic ? kStaticActors : kDynamicActors)) ? 1 : 0;
    return count;
}

Vec3 Scene::GetGravity() const { return Impl(this)->desc.gravity; }

void Scene::SetGravity(const Vec3& gravity)
{
    if (IsFinite(gravity))
        Impl(this)->desc.gravity = gravity;
    else
        PHYSICS_KIT_REPORT(kInvalidParameter, "Scene::SetGravity: gravity must be finite.");
}

float Scene::GetBounceThresholdVelocity() const { return Impl(this)->desc.bounceThresholdVelocity; }

void Scene::SetBounceThresholdVelocity(float velocity)
{
    if (std::isfinite(velocity) && velocity >= 0)
        Impl(this)->desc.bounceThresholdVelocity = velocity;
    else
        PHYSICS_KIT_REPORT(kInvalidParameter, "Scene::SetBounceThresholdVelocity: must be finite and >= 0.");
}

FrictionType Scene::GetFrictionType() const { return Impl(this)->desc.frictionType; }

void Scene::SetFrictionType(FrictionType type)
{
    // An enum variable can hold numbers outside its named values, so the range is checked; a
    // refused type leaves the old one in place.
    if (int32_t(type) >= 0 && int32_t(type) <= 2)
        Impl(this)->desc.frictionType = type;
    else
        PHYSICS_KIT_REPORT(kInvalidParameter, "Scene::SetFrictionType: unknown type %d.", int(type));
}

uint32_t Scene::GetFlags() const { return Impl(this)->desc.flags; }
FilterShader Scene::GetFilterShader() const { return Impl(this)->desc.filterShader; }
void Scene::SetEventCallback(SimulationEventCallback* callback) { Impl(this)->eventCallback = callback; }
SimulationEventCallback* Scene::GetEventCallback() const { return Impl(this)->eventCallback; }
TaskManager* Scene::GetTaskManager() const { return &Impl(const_cast<Scene*>(this))->taskManager; }

uint32_t Scene::AddBroadPhaseRegion(const Bounds3& bounds)
{
    auto* self = Impl(this);
    if (!ValidBounds(bounds))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Scene::AddBroadPhaseRegion: invalid bounds.");
        return 0xFFFFFFFF;
    }
    self->regions.push_back(bounds);
    return uint32_t(self->regions.size() - 1);
}

uint32_t Scene::GetBroadPhaseRegionCount() const { return uint32_t(Impl(this)->regions.size()); }

uint32_t Scene::GetBroadPhaseRegions(Bounds3* buffer, uint32_t capacity) const
{
    const auto& regions = Impl(this)->regions;
    // The answer is the number copied, which may be less than the total that
    // GetBroadPhaseRegionCount gives.
    uint32_t count = std::min(capacity, uint32_t(regions.size()));
    std::copy_n(regions.begin(), count, buffer);
    return count;
}

void Scene::AddActor(Actor& actor)
{
    auto* self = Impl(this);
    auto* a = Impl(&actor);
    if (a->scene)
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "Scene::AddActor: the actor is in a scene already.");
        return;
    }
    a->scene = self;
    self->actors.push_back(a);
    // Shapes enter in the actor's own order, each at the end of the kit order.
    for (ShapeImpl* shape : a->shapes)
        SceneShapeAdded(*self, *shape);
    BulletActorAddToWorld(*a, *self->bullet);
}

void Scene::RemoveActor(Actor& actor)
{
    auto* self = Impl(this);
    auto* a = Impl(&actor);
    if (a->scene != self)
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "Scene::RemoveActor: the actor is not in this scene.");
        return;
    }
    for (ShapeImpl* shape : a->shapes)
        SceneShapeRemoved(*self, *shape);
    BulletActorRemoveFromWorld(*a, *self->bullet);
    // The search cannot miss: a->scene equals this scene, so AddActor put the actor in the list.
    self->actors.erase(std::find(self->actors.begin(), self->actors.end(), a));
    a->scene = nullptr;
}

void Scene::Release()
{
    auto* self = Impl(this);
    // The query's scope still uses the scene when it ends, so the scene must outlive it.
    if (self->queryDepth > 0)
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "Scene::Release: called from inside a query of this scene.");
        return;
    }
    // The step works on this scene, so it is waited for; its reports are still delivered.
    if (self->simulating)
        FetchResults();
    // Actors outlive the scene: they are taken out of the world while it still exists and are left
    // without a scene.
    for (ActorImpl* actor : self->actors)
    {
        BulletActorRemoveFromWorld(*actor, *self->bullet);
        actor->scene = nullptr;
    }
    delete self->bullet;
    KitDelete(self);
}

// Cuts the bounds into a square grid across the two axes other than up; each region keeps the full
// height. Answers the number written, or 0 with nothing written when an argument is refused.
uint32_t CreateRegionsFromWorldBounds(Bounds3* regions, uint32_t capacity, const Bounds3& globalBounds,
    uint32_t subdivisions, uint32_t upAxis)
{
    // The cap keeps the square within the 32-bit count: 65,535 squared is 4,294,836,225.
    if (!ValidBounds(globalBounds) || upAxis > 2 || subdivisions == 0 || subdivisions > 0xFFFF
        || uint64_t(subdivisions) * subdivisions > capacity)
        return 0;
    // Up axis 0 gives axes 1 and 2, up axis 1 gives 0 and 2, up axis 2 gives 0 and 1.
    const int axisA = upAxis == 0 ? 1 : 0, axisB = upAxis == 2 ? 1 : 2;
    auto at = [](Vec3& v, int axis) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    Vec3 lo = globalBounds.minimum, hi = globalBounds.maximum;
    // Taken in double, so the extent of very large bounds does not overflow a float.
    double sizeA = (double(at(hi, axisA)) - at(lo, axisA)) / subdivisions;
    double sizeB = (double(at(hi, axisB)) - at(lo, axisB)) / subdivisions;
    uint32_t count = 0;
    for (uint32_t j = 0; j < subdivisions; ++j)
        for (uint32_t i = 0; i < subdivisions; ++i)
        {
            Bounds3 region = globalBounds;
            at(region.minimum, axisA) = float(at(lo, axisA) + sizeA * i);
            // Neighbours compute their shared edge with the same expression, so no gap opens, and
            // the last cell takes the exact outer bound. From -10 to 10 in 4 parts, cell 0 is -10
            // to -5 and cell 3 is 5 to 10.
            at(region.maximum, axisA) = i + 1 == subdivisions ? at(hi, axisA) : float(at(lo, axisA) + sizeA * (i + 1));
            at(region.minimum, axisB) = float(at(lo, axisB) + sizeB * j);
            at(region.maximum, axisB) = j + 1 == subdivisions ? at(hi, axisB) : float(at(lo, axisB) + sizeB * (j + 1));
            regions[count++] = region;
        }
    return count;
}
}
