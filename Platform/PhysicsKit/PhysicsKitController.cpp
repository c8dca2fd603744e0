// Capsule controllers: each a kinematic actor with one upright capsule shape, moved by sweeps of
// the capsule grown by the contact offset (so it stops that far from what it meets).
#include "Platform/PhysicsKit/PhysicsKitController.h"

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

#include <cmath>

namespace PhysicsKit
{
namespace
{
constexpr int kSlideIterations = 8;
// What a sweep leaves between the capsule and the surface it stopped at, on top of the contact
// offset: the next sweep then starts clear of it.
constexpr double kBackOff = 1e-5;

class ControllerManagerImpl;

class CapsuleControllerImpl final : public CapsuleController
{
public:
    ControllerManagerImpl* manager = nullptr;
    ActorImpl* actor = nullptr;
    ShapeImpl* shape = nullptr;
    CapsuleControllerDesc desc;
    DVec3 position;
    // The rotation that takes the capsule's axis (x for kit capsules, y for Bullet's) up.
    Quat kitTurn, bulletTurn;
};

class ControllerManagerImpl final : public ControllerManager
{
public:
    explicit ControllerManagerImpl(SceneImpl& s) : scene(s) {}
    SceneImpl& scene;
    KitVector<CapsuleControllerImpl*> controllers;

    CapsuleControllerImpl* OfShape(const Shape* shape) const
    {
        for (CapsuleControllerImpl* controller : controllers)
            if (controller->shape == shape)
                return controller;
        return nullptr;
    }
};

CapsuleControllerImpl* Impl(CapsuleController* c) { return static_cast<CapsuleControllerImpl*>(c); }
const CapsuleControllerImpl* Impl(const CapsuleController* c) { return static_cast<const CapsuleControllerImpl*>(c); }
ControllerManagerImpl* Impl(ControllerManager* m) { return static_cast<ControllerManagerImpl*>(m); }

DVec3 ToD(const ExtendedVec3& v) { return {v.x, v.y, v.z}; }

// The shortest turn from unit a to unit b.
Quat Turn(DVec3 a, DVec3 b)
{
    const double c = Dot(a, b);
    if (c < -0.999999)
    {
        // Opposite: half a turn about any axis across a.
        DVec3 axis = std::fabs(a.x) < 0.9 ? Cross(a, {1, 0, 0}) : Cross(a, {0, 1, 0});
        axis = axis * (1 / std::sqrt(Dot(axis, axis)));
        return {float(axis.x), float(axis.y), float(axis.z), 0};
    }
    const DVec3 axis = Cross(a, b);
    const double s = std::sqrt((1 + c) * 2);
    return {float(axis.x / s), float(axis.y / s), float(axis.z / s), float(s / 2)};
}

bool IsFiniteExtended(const ExtendedVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The controller filter before the caller's pre-filter: another controller's shape counts only
// when the two controllers block each other.
class MoveFilter final : public QueryFilterCallback
{
public:
    MoveFilter(CapsuleControllerImpl& self, const ControllerFilters& filters) : m_Self(self), m_Filters(filters) {}
    QueryHitType PreFilter(const FilterData& queryData, const Shape* shape, const Actor* actor) override
    {
        if (shape == m_Self.shape)
            return QueryHitType::kNone;
        if (CapsuleControllerImpl* other = m_Self.manager->OfShape(shape))
            if (m_Filters.cctFilterCallback && !m_Filters.cctFilterCallback->Filter(m_Self, *other))
                return QueryHitType::kNone;
        if ((m_Filters.filterFlags & kQueryPrefilter) && m_Filters.filterCallback)
            return m_Filters.filterCallback->PreFilter(queryData, shape, actor);
        return QueryHitType::kBlock;
    }
    QueryHitType PostFilter(const FilterData&, const RaycastHit&) override { return QueryHitType::kBlock; }
    QueryHitType PostFilter(const FilterData&, const OverlapHit&) override { return QueryHitType::kBlock; }

private:
    CapsuleControllerImpl& m_Self;
    const ControllerFilters& m_Filters;
};

class Mover
{
public:
    Mover(CapsuleControllerImpl& controller, const ControllerFilters& filters) : m_Controller(controller), m_Filter(controller, filters)
    {
        if (filters.filterData)
            m_Query.data = *filters.filterData;
        m_Query.flags = uint16_t((filters.filterFlags & (kQueryStatic | kQueryDynamic)) | kQueryPrefilter);
    }

    // Sweeps from the controller's position along motion and moves it as far as it goes; the
    // hit, reported, when something stopped it.
    bool Sweep(const DVec3& motion, DSweepHit& hit)
    {
        CapsuleControllerImpl& c = m_Controller;
        const double length = std::sqrt(Dot(motion, motion));
        if (!(length > 1e-9))
            return false;
        const double radius = double(c.desc.radius) + c.desc.contactOffset;
        if (!SweepCapsule(c.manager->scene, radius, 0.5 * c.desc.height, c.bulletTurn, c.position, motion, m_Query, &m_Filter, hit))
        {
            c.position = c.position + motion;
            return false;
        }
        const double travel = std::max(0.0, hit.fraction * length - kBackOff);
        c.position = c.position + motion * (travel / length);
        Report(hit, motion * (1 / length), length);
        return true;
    }

    const DVec3& Position() const { return m_Controller.position; }

private:
    void Report(const DSweepHit& hit, const DVec3& direction, double length)
    {
        CapsuleControllerImpl& c = m_Controller;
        UserControllerHitReport* report = c.desc.reportCallback;
        if (!report)
            return;
        ControllerHit common;
        common.controller = &c;
        common.worldPos = {hit.position.x, hit.position.y, hit.position.z};
        common.worldNormal = ToF(hit.normal);
        common.dir = ToF(direction);
        common.length = float(length);
        if (CapsuleControllerImpl* other = c.manager->OfShape(hit.shape))
        {
            ControllersHit controllers;
            static_cast<ControllerHit&>(controllers) = common;
            controllers.other = other;
            report->OnControllerHit(controllers);
            return;
        }
        ControllerShapeHit shapeHit;
        static_cast<ControllerHit&>(shapeHit) = common;
        shapeHit.shape = hit.shape;
        shapeHit.actor = hit.shape->actor;
        shapeHit.triangleIndex = hit.faceIndex;
        report->OnShapeHit(shapeHit);
    }

    CapsuleControllerImpl& m_Controller;
    MoveFilter m_Filter;
    QueryFilterData m_Query;
};

// Sideways: slides along what is met, never climbing (a surface's upward part is left out, so
// only the lift carries the capsule over a step).
uint8_t Slide(Mover& mover, DVec3& side, const DVec3& up, DSweepHit& hit)
{
    uint8_t flags = 0;
    for (int i = 0; i < kSlideIterations && Dot(side, side) > 1e-18; ++i)
    {
        const DVec3 start = mover.Position();
        if (!mover.Sweep(side, hit))
            break;
        flags |= kCollisionSides;
        side = side - (mover.Position() - start);
        DVec3 normal = hit.normal - up * Dot(hit.normal, up);
        const double n2 = Dot(normal, normal);
        if (n2 < 1e-12)
            break;
        normal = normal * (1 / std::sqrt(n2));
        side = side - normal * Dot(side, normal);
        side = side - up * Dot(side, up);
    }
    return flags;
}

// The normal of the face under a contact: the contact normal of a rounded capsule on an edge
// leans however flat the face beyond it, so the face is found by a short ray down just inside
// the contact, towards the capsule's axis.
DVec3 SurfaceNormal(const DSweepHit& hit, const DVec3& centre, const DVec3& up)
{
    DVec3 inward = centre - hit.position;
    inward = inward - up * Dot(inward, up);
    const double length = std::sqrt(Dot(inward, inward));
    if (!(length > 1e-9))
        return hit.normal;
    const DVec3 origin = hit.position + inward * (std::min(length, 1e-3) / length) + up * 1e-3;
    DRayHit face;
    if (!RayGeometry(origin, -up, 1e-2, hit.shape->geometry, ShapeWorldPose(*hit.shape), face))
        return hit.normal;
    return face.normal;
}

void Place(CapsuleControllerImpl& c)
{
    c.actor->SetGlobalPose({c.kitTurn, ToF(c.position)}, true);
}
}

bool CapsuleControllerDesc::IsValid() const
{
    const double upLength = std::sqrt(double(upDirection.x) * upDirection.x + double(upDirection.y) * upDirection.y + double(upDirection.z) * upDirection.z);
    return scaleCoeff >= 0 && volumeGrowth >= 1 && density >= 0 && slopeLimit >= 0 && stepOffset >= 0 && contactOffset > 0 && material != nullptr
        && radius > 0 && height > 0 && std::isfinite(radius) && std::isfinite(height) && std::isfinite(contactOffset) && std::isfinite(stepOffset)
        && stepOffset <= 2 * radius + height && std::fabs(upLength - 1) < 1e-3 && IsFiniteExtended(position);
}

ControllerManager* CreateControllerManager(Scene& scene)
{
    if (scene.IsSimulating())
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "CreateControllerManager: the scene simulates.");
        return nullptr;
    }
    return KitNew<ControllerManagerImpl>("ControllerManager", static_cast<SceneImpl&>(scene));
}

CapsuleController* ControllerManager::CreateController(const CapsuleControllerDesc& desc)
{
    auto* self = Impl(this);
    if (!desc.IsValid())
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "CreateController: invalid descriptor.");
        return nullptr;
    }
    Physics* physics = LivePhysics();
    if (!physics)
        return nullptr;
    auto* controller = KitNew<CapsuleControllerImpl>("CapsuleController");
    if (!controller)
        return nullptr;
    controller->manager = self;
    controller->desc = desc;
    controller->position = ToD(desc.position);
    const DVec3 up = ToD(desc.upDirection);
    controller->kitTurn = Turn({1, 0, 0}, up);
    controller->bulletTurn = Turn({0, 1, 0}, up);
    controller->userData = desc.userData;
    Actor* actor = physics->CreateRigidDynamic({controller->kitTurn, ToF(controller->position)});
    Shape* shape = actor ? actor->CreateExclusiveShape(Geometry::Capsule(desc.radius, 0.5f * desc.height), *desc.material) : nullptr;
    if (!shape)
    {
        if (actor)
            actor->Release();
        KitDelete(controller);
        return nullptr;
    }
    actor->SetRigidBodyFlag(kKinematic, true);
    shape->SetContactOffset(desc.contactOffset);
    controller->actor = static_cast<ActorImpl*>(actor);
    controller->shape = static_cast<ShapeImpl*>(shape);
    self->scene.AddActor(*actor);
    self->controllers.push_back(controller);
    return controller;
}

uint32_t ControllerManager::GetControllerCount() const
{
    return uint32_t(static_cast<const ControllerManagerImpl*>(this)->controllers.size());
}

CapsuleController* ControllerManager::GetController(uint32_t index) const
{
    const auto& controllers = static_cast<const ControllerManagerImpl*>(this)->controllers;
    return index < controllers.size() ? controllers[index] : nullptr;
}

void ControllerManager::Release()
{
    auto* self = Impl(this);
    while (!self->controllers.empty())
        self->controllers.back()->Release();
    KitDelete(self);
}

uint8_t CapsuleController::Move(const Vec3& disp, float minDistance, float, const ControllerFilters& filters)
{
    auto* self = Impl(this);
    const DVec3 motion = ToD(disp);
    if (!IsFinite(motion) || !(std::sqrt(Dot(motion, motion)) >= minDistance))
        return 0;
    const DVec3 up = ToD(self->desc.upDirection);
    const double rise = Dot(motion, up);
    DVec3 side = motion - up * rise;
    const bool sideways = Dot(side, side) > 1e-18;
    uint8_t flags = 0;
    Mover mover(*self, filters);
    DSweepHit hit;

    // Up: what the motion rises, or the step offset when walking (not when jumping).
    const double lift = rise > 0 ? rise : sideways ? double(self->desc.stepOffset) : 0.0;
    const DVec3 before = self->position;
    if (lift > 0 && mover.Sweep(up * lift, hit))
        flags |= kCollisionUp;
    const double lifted = Dot(self->position - before, up);

    const DVec3 wanted = side;
    flags |= Slide(mover, side, up, hit);

    // Down: back by the step lift, and as far as the motion falls.
    const double drop = rise > 0 ? 0.0 : -rise;
    if (drop + (rise > 0 ? 0.0 : lifted) > 0 && mover.Sweep(up * -(drop + (rise > 0 ? 0.0 : lifted)), hit))
    {
        flags |= kCollisionDown;
        // Landed on something higher above the (grown) capsule's old bottom than a step, or higher
        // on a slope too steep to walk: the lift does not carry it up there; the move runs again
        // without it.
        const double bottom = Dot(before, up) - 0.5 * self->desc.height - (double(self->desc.radius) + self->desc.contactOffset);
        const double climbed = Dot(hit.position, up) - bottom;
        const double gain = Dot(self->position - before, up);
        if (climbed > double(self->desc.stepOffset) + kBackOff
            || (gain > kBackOff && Dot(SurfaceNormal(hit, self->position, up), up) < self->desc.slopeLimit))
        {
            self->position = before;
            flags = uint8_t(flags & ~kCollisionDown);
            side = wanted;
            flags |= Slide(mover, side, up, hit);
            if (drop > 0 && mover.Sweep(up * -drop, hit))
                flags |= kCollisionDown;
        }
    }
    Place(*self);
    return flags;
}

ExtendedVec3 CapsuleController::GetPosition() const
{
    const DVec3& p = Impl(this)->position;
    return {p.x, p.y, p.z};
}

bool CapsuleController::SetPosition(const ExtendedVec3& position)
{
    auto* self = Impl(this);
    if (!IsFiniteExtended(position))
        return false;
    self->position = ToD(position);
    Place(*self);
    return true;
}

float CapsuleController::GetRadius() const { return Impl(this)->desc.radius; }
float CapsuleController::GetHeight() const { return Impl(this)->desc.height; }
float CapsuleController::GetContactOffset() const { return Impl(this)->desc.contactOffset; }
float CapsuleController::GetStepOffset() const { return Impl(this)->desc.stepOffset; }
float CapsuleController::GetSlopeLimit() const { return Impl(this)->desc.slopeLimit; }
Vec3 CapsuleController::GetUpDirection() const { return Impl(this)->desc.upDirection; }
Actor* CapsuleController::GetActor() const { return Impl(this)->actor; }

bool CapsuleController::SetRadius(float radius)
{
    auto* self = Impl(this);
    if (!(radius > 0) || !std::isfinite(radius))
        return false;
    self->desc.radius = radius;
    self->shape->SetGeometry(Geometry::Capsule(radius, 0.5f * self->desc.height));
    return true;
}

bool CapsuleController::SetHeight(float height)
{
    auto* self = Impl(this);
    if (!(height > 0) || !std::isfinite(height))
        return false;
    self->desc.height = height;
    self->shape->SetGeometry(Geometry::Capsule(self->desc.radius, 0.5f * height));
    return true;
}

void CapsuleController::Release()
{
    auto* self = Impl(this);
    KitVector<CapsuleControllerImpl*>& list = self->manager->controllers;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    if (self->actor->GetScene())
        self->actor->GetScene()->RemoveActor(*self->actor);
    self->actor->Release();
    KitDelete(self);
}
}
