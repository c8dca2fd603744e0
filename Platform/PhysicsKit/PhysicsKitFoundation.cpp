// The foundation (allocation and error reports through the host's callbacks), the physics
// object and its materials.
#include "Platform/PhysicsKit/PhysicsKitBullet.h"

#include <algorithm>
#include <iterator>
#include <cstdarg>
#include <cstdio>

namespace PhysicsKit
{
// Keeps the process-wide foundation and physics object behind the public interfaces, and sends the
// kit's and Bullet's allocations and the error reports through the host's two callbacks. The
// globals g_Foundation and g_Physics tie the parts together: KitAllocate, KitDeallocate and
// KitReport work through the first, material release through the second. CreateFoundation has to
// succeed before CreatePhysics, and teardown runs the other way, physics first. Materials are
// reference counted, and the physics object's list stands for one reference to each material in
// it.
class FoundationImpl final : public Foundation
{
public:
    FoundationImpl(AllocatorCallback& a, ErrorCallback& e) : allocator(a), errors(e) {}
    AllocatorCallback& allocator;
    ErrorCallback& errors;
    uint32_t errorLevel = kAllErrors;
};

class PhysicsImpl final : public Physics
{
public:
    explicit PhysicsImpl(const ToleranceScale& s) : scale(s) {}
    ToleranceScale scale;
    bool heightFields = false;
    // In creation order. A material leaves the list at Material::Release even if other references
    // still keep it alive.
    KitVector<MaterialImpl*> materials;
};

namespace
{
// The module names the kit's limit in its refusal message.
constexpr size_t kMaxMaterials = 65535;
// One foundation and one physics object per process, as the module expects.
FoundationImpl* g_Foundation = nullptr;
PhysicsImpl* g_Physics = nullptr;
}

void* KitAllocate(size_t size, const char* typeName, const char* file, int line)
{
    // Without a foundation there is no allocator to ask, so the result is null and callers have to
    // check for it.
    return g_Foundation ? g_Foundation->allocator.Allocate(size, typeName, file, line) : nullptr;
}

void KitDeallocate(void* pointer)
{
    if (g_Foundation && pointer)
        g_Foundation->allocator.Deallocate(pointer);
}

namespace
{
void* BulletAllocate(size_t size, int alignment)
{
    // The host callback takes no alignment argument, so a request above 16 bytes can't be passed
    // on and gets null instead.
    return alignment <= 16 ? KitAllocate(size, "Bullet", __FILE__, __LINE__) : nullptr;
}
void* BulletAllocateUnaligned(size_t size) { return KitAllocate(size, "Bullet", __FILE__, __LINE__); }
void BulletFree(void* pointer) { KitDeallocate(pointer); }
}

void KitReport(int32_t code, const char* file, int line, const char* format, ...)
{
    // The code is tested as bits against the level: one shared bit lets the report through, and a
    // level of 0 silences everything sent this way.
    if (!g_Foundation || !(g_Foundation->errorLevel & uint32_t(code)))
        return;
    // The text is built on the stack, so a report needs no allocation. vsnprintf cuts it at 511
    // characters plus the terminator, and the pointer is valid only during the callback.
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    g_Foundation->errors.ReportError(code, message, file, line);
}

Foundation* CreateFoundation(AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (g_Foundation)
    {
        // Goes straight to the callback passed in by this caller, not to the first foundation's,
        // and so ignores the error level.
        errors.ReportError(kInvalidOperation, "Foundation object exists already. Only one may be created.", __FILE__, __LINE__);
        return nullptr;
    }
    // Calls the argument's allocator directly because KitAllocate returns null until g_Foundation
    // is set.
    void* memory = allocator.Allocate(sizeof(FoundationImpl), "Foundation", __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    g_Foundation = new (memory) FoundationImpl(allocator, errors);
    // Bullet's memory comes through the host's allocator too (its alignment is at most 16).
    btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree);
    // These hooks end in KitAllocate and KitDeallocate, which is why g_Foundation is assigned
    // before they are installed.
    btAlignedAllocSetCustom(&BulletAllocateUnaligned, &BulletFree);
    return g_Foundation;
}

void Foundation::SetErrorLevel(uint32_t mask) { static_cast<FoundationImpl*>(this)->errorLevel = mask; }
uint32_t Foundation::GetErrorLevel() const { return static_cast<const FoundationImpl*>(this)->errorLevel; }

void Foundation::Release()
{
    auto* self = static_cast<FoundationImpl*>(this);
    if (g_Physics)
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "Foundation released while the physics object lives; release it first.");
        return;
    }
    // Taken out of the object before its destructor runs, since the last step still needs the
    // allocator to free the object's own memory.
    AllocatorCallback& allocator = self->allocator;
    // Null puts Bullet's default functions back, so that it doesn't go on calling hooks that have
    // no foundation behind them.
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    btAlignedAllocSetCustom(nullptr, nullptr);
    self->~FoundationImpl();
    g_Foundation = nullptr;
    allocator.Deallocate(self);
}

Physics* CreatePhysics(Foundation& foundation, const ToleranceScale& scale)
{
    // A foreign foundation is turned away with null and no report.
    if (&foundation != g_Foundation)
        return nullptr;
    if (g_Physics)
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "Physics object exists already. Only one may be created.");
        return nullptr;
    }
    // Refuses zero, negatives, NaN and both infinities.
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!positive(scale.length) || !positive(scale.mass) || !positive(scale.speed))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "CreatePhysics: invalid tolerance scale.");
        return nullptr;
    }
    g_Physics = KitNew<PhysicsImpl>("Physics", scale);
    return g_Physics;
}

const ToleranceScale& Physics::GetToleranceScale() const { return static_cast<const PhysicsImpl*>(this)->scale; }
void Physics::RegisterHeightFields() { static_cast<PhysicsImpl*>(this)->heightFields = true; }
bool Physics::HeightFieldsRegistered() const { return static_cast<const PhysicsImpl*>(this)->heightFields; }

Material* Physics::CreateMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    auto* self = static_cast<PhysicsImpl*>(this);
    auto valid = [](float v) { return std::isfinite(v) && v >= 0; };
    // Friction has no upper limit, so 1.5 passes, while restitution may be 1 but not 1.01.
    if (!valid(staticFriction) || !valid(dynamicFriction) || !valid(restitution) || restitution > 1)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "CreateMaterial: friction must be finite and >= 0, restitution in [0, 1].");
        return nullptr;
    }
    // Tested before allocating, so a refusal leaves nothing to free. Only listed materials count:
    // one that was released but is still referenced takes no place.
    if (self->materials.size() >= kMaxMaterials)
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "CreateMaterial: at most %u materials may exist.", unsigned(kMaxMaterials));
        return nullptr;
    }
    auto* material = KitNew<MaterialImpl>("Material");
    if (!material)
        return nullptr;
    material->staticFriction = staticFriction;
    material->dynamicFriction = dynamicFriction;
    material->restitution = restitution;
    self->materials.push_back(material);
    return material;
}

uint32_t Physics::GetMaterialCount() const { return uint32_t(static_cast<const PhysicsImpl*>(this)->materials.size()); }

uint32_t Physics::GetMaterials(Material** buffer, uint32_t capacity, uint32_t startIndex) const
{
    const auto& materials = static_cast<const PhysicsImpl*>(this)->materials;
    uint32_t count = 0;
    // With 5 materials, startIndex 4 and capacity 2, one pointer is written and 1 returned; a
    // startIndex past the end gives 0. Indices shift down when an earlier material is released, so
    // paging holds only while the list is unchanged.
    for (size_t i = startIndex; i < materials.size() && count < capacity; ++i)
        buffer[count++] = materials[i];
    return count;
}

Actor* Physics::CreateRigidStatic(const Transform& pose)
{
    if (!IsValid(pose))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "CreateRigidStatic: invalid pose.");
        return nullptr;
    }
    auto* actor = KitNew<ActorImpl>("RigidStatic");
    if (!actor)
        return nullptr;
    actor->pose = pose;
    BulletActorCreate(*actor);
    return actor;
}

// Gives other source files the pointer that is private to this one; null before CreatePhysics and
// after Physics::Release.
Physics* LivePhysics()
{
    return g_Physics;
}

Actor* Physics::CreateRigidDynamic(const Transform& pose)
{
    if (!IsValid(pose))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "CreateRigidDynamic: invalid pose.");
        return nullptr;
    }
    auto* actor = KitNew<ActorImpl>("RigidDynamic");
    if (!actor)
        return nullptr;
    actor->pose = pose;
    // Type and pose are set before BulletActorCreate, which receives nothing but the actor.
    actor->type = ActorType::kRigidDynamic;
    BulletActorCreate(*actor);
    return actor;
}

void Physics::Release()
{
    auto* self = static_cast<PhysicsImpl*>(this);
    // Materials still referenced by shapes go with them; the rest go now.
    KitVector<MaterialImpl*> materials;
    materials.swap(self->materials);
    for (MaterialImpl* material : materials)
        material->RemoveReference();
    // From here on Material::Release no longer looks for a list, and Foundation::Release is no
    // longer refused.
    g_Physics = nullptr;
    KitDelete(self);
}

void MaterialImpl::RemoveReference()
{
    // The object may be gone after this call, so nothing may touch it afterwards.
    if (--references == 0)
        KitDelete(this);
}

float Material::GetStaticFriction() const { return Impl(this)->staticFriction; }
float Material::GetDynamicFriction() const { return Impl(this)->dynamicFriction; }
float Material::GetRestitution() const { return Impl(this)->restitution; }
CombineMode Material::GetFrictionCombineMode() const { return Impl(this)->frictionCombine; }
CombineMode Material::GetRestitutionCombineMode() const { return Impl(this)->restitutionCombine; }

namespace
{
// Shared by the three setters. The field is written only once the value has passed, so a refused
// value leaves the old one in place.
bool SetChecked(float& field, float value, float maximum, const char* name)
{
    if (!std::isfinite(value) || value < 0 || value > maximum)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Material: invalid %s.", name);
        return false;
    }
    field = value;
    return true;
}

bool ValidMode(CombineMode mode)
{
    // An enum can carry any integer from the caller, so its number is checked: 0 to 3 pass, -1 and
    // 4 don't.
    return int32_t(mode) >= 0 && int32_t(mode) <= 3;
}
}

// HUGE_VALF as the maximum means no upper limit; infinity itself is already refused by the finite
// test.
void Material::SetStaticFriction(float value) { SetChecked(Impl(this)->staticFriction, value, HUGE_VALF, "static friction"); }
void Material::SetDynamicFriction(float value) { SetChecked(Impl(this)->dynamicFriction, value, HUGE_VALF, "dynamic friction"); }
void Material::SetRestitution(float value) { SetChecked(Impl(this)->restitution, value, 1, "restitution"); }

void Material::SetFrictionCombineMode(CombineMode mode)
{
    if (ValidMode(mode))
        Impl(this)->frictionCombine = mode;
    else
        PHYSICS_KIT_REPORT(kInvalidParameter, "Material: invalid friction combine mode %d.", int(mode));
}

void Material::SetRestitutionCombineMode(CombineMode mode)
{
    if (ValidMode(mode))
        Impl(this)->restitutionCombine = mode;
    else
        PHYSICS_KIT_REPORT(kInvalidParameter, "Material: invalid restitution combine mode %d.", int(mode));
}

void Material::Release()
{
    auto* self = Impl(this);
    if (g_Physics)
    {
        auto& list = g_Physics->materials;
        // From the back: the newest materials usually go first.
        auto found = std::find(list.rbegin(), list.rend(), self);
        if (found == list.rend())
            return; // released already
        // A reverse iterator's base() is one element further on. If the material is at index 2,
        // found.base() is index 3 and next(found).base() is index 2, the one to erase.
        list.erase(std::next(found).base());
    }
    self->RemoveReference();
}
}
