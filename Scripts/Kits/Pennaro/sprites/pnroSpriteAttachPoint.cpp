/*
 * Keeps child transforms posed at the attach points of a sprite's active entry. Awake finds the
 * sprite and runs the first update; OnEnable and OnDisable add and remove a GeometryChanged
 * handler that runs RefreshPoints again. An update looks up each point among the tracked children
 * by cached name, poses the matches or makes a child, and marks flags by child index, which
 * ShowByFlags turns into active states. The flags are one static list shared by all components, so
 * an update relies on finding them all false.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAttachPoint.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <algorithm>

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;

namespace AttachPointParts
{
constexpr int32_t kStartFlags = 32;

// Zero counts as positive, so a scale of 0 leaves an angle as it is instead of wiping it out.
float SignOf(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

template<class T>
T& Required(T* value)
{
    if (value == nullptr)
        RaiseNullReference();
    return *value;
}

pnroSpriteSignal* RefreshHandler(pnroSpriteAttachPoint* component)
{
    // Resolved once. Each call still creates a new delegate, so removal relies on equal target and
    // method, not on the same object.
    static Tarnix::Method* const s_Refresh = pnroSpriteAttachPoint::StaticClass()->FindOwnMethod("RefreshPoints", 1);
    return static_cast<pnroSpriteSignal*>(Tarnix::Delegate::Create(pnroSpriteSignal::StaticClass(), component, s_Refresh));
}
} // namespace AttachPointParts

namespace AT = AttachPointParts;

void pnroSpriteAttachPoint::Ctor()
{
    Collector::StoreReference(&pointTransforms, Tarnix::List<TE::Transform*>::New());
    Collector::StoreReference(&nameCache, Tarnix::Dictionary<TE::Transform*, String*>::New());
}

void pnroSpriteAttachPoint::Cctor()
{
    // The argument only reserves room; flags exist once added, hence the loop.
    Tarnix::List<bool>* flags = Tarnix::List<bool>::New(AT::kStartFlags);
    for (int32_t i = 0; i < AT::kStartFlags; ++i)
        flags->Add(false);
    Collector::StoreReference(&scratchFlags, flags);
}

String* pnroSpriteAttachPoint::CachedName(TE::Transform* transform)
{
    // A hit never touches the object, so a later rename goes unnoticed.
    String* name = nullptr;
    if (AT::Required(nameCache).TryGetValue(transform, name))
        return name;
    name = AT::Required(transform).GetGameObject()->GetName();
    nameCache->Set(transform, name);
    return name;
}

void pnroSpriteAttachPoint::Place(pnroAttachPointEntry* point, TE::Transform* transform, TE::Vector3 s)
{
    transform->SetLocalPosition(TE::Vector3::Scale(point->pointPosition, s));
    transform->SetLocalScale(s);
    // One negative axis turns the angle round and two cancel out: with scale (-1, 1, 1), a point
    // at (1, 2, 0) and 30 degrees goes to (-1, 2, 0) and -30.
    transform->SetLocalRotation(TE::Quaternion::Euler(0.0f, 0.0f, point->pointAngle * AT::SignOf(s.x) * AT::SignOf(s.y)));
}

void pnroSpriteAttachPoint::PlacePoint(pnroAttachPointEntry* point, TE::Transform* transform)
{
    // The scale comes from watchedSprite here, but from the sprite passed in when RefreshPoints
    // places a point.
    Place(&AT::Required(point), &AT::Required(transform), AT::Required(watchedSprite).get_meshScale());
}

void pnroSpriteAttachPoint::ClearFlags(int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        (*scratchFlags)[k] = false;
}

void pnroSpriteAttachPoint::RefreshPoints(pnroBaseSprite* sprite)
{
    // The type initializer creates scratchFlags, so it must have run before the list is used.
    StaticClass()->EnsureInitialized();
    pnroSpriteEntry& entry = AT::Required(AT::Required(sprite).get_activeEntry());
    Tarnix::ArrayOf<pnroAttachPointEntry*>& points = AT::Required(entry.attachPointList);
    Tarnix::List<TE::Transform*>& children = AT::Required(pointTransforms);
    const int32_t pointCount = int32_t(points.GetLength());
    // The most one update can mark: every child there is, and one new child per point.
    const int32_t most = children.Count() + pointCount;
    while (scratchFlags->Count() < most)
        scratchFlags->Add(false);

    const TE::Vector3 scale = sprite->get_meshScale();
    TE::Transform* own = GetTransform();
    for (int32_t i = 0; i < pointCount; ++i)
    {
        pnroAttachPointEntry& point = AT::Required(points[i]);
        bool matched = false;
        // The count is read afresh, so children made for earlier points are searched too: a second
        // point of the same name moves the first one's child, and the later pose wins.
        for (int32_t k = 0; k < children.Count(); ++k)
        {
            TE::Transform* child = children[k];
            if (IsLive(child) && SameText(CachedName(child), point.pointName))
            {
                (*scratchFlags)[k] = true;
                Place(&point, child, scale);
                matched = true;
            }
        }
        if (matched)
            continue;
        TE::Transform* made = TE::GameObject::New(point.pointName)->GetTransform();
        // Parented before placing, because the pose is local to the parent.
        made->SetParent(own, true);
        Place(&point, made, scale);
        (*scratchFlags)[children.Count()] = true;
        // The flag was set at the old count, which is the index the child gets here.
        children.Add(made);
    }

    const int32_t marked = children.Count();
    // On false the flags are already cleared and this component is gone, so no member may be
    // touched.
    if (hideUnusedPoints && !ShowByFlags(marked))
        return;
    ClearFlags(marked);
}

bool pnroSpriteAttachPoint::ShowByFlags(int32_t tracked)
{
    for (int32_t k = 0; k < tracked; ++k)
    {
        TE::Transform* child = (*pointTransforms)[k];
        if (!IsLive(child))
            continue;
        TE::GameObject* object = child->GetGameObject();
        const bool used = (*scratchFlags)[k];
        if (used == object->GetActiveSelf())
            continue;
        // Its components' OnEnable or OnDisable are calls out.
        object->SetActive(used);
        if (!IsLive(this))
        {
            // The flags are static, so they can still be cleared after the component is destroyed.
            ClearFlags(tracked);
            return false;
        }
    }
    return true;
}

void pnroSpriteAttachPoint::Awake()
{
    // With a live sprite already set, nothing is placed here; the first update waits for
    // GeometryChanged.
    if (IsLive(watchedSprite))
        return;
    pnroBaseSprite* found = GetComponent<pnroBaseSprite>();
    // A destroyed sprite is stored as plain null, so the pointer test below is enough.
    Collector::StoreReference(&watchedSprite, IsLive(found) ? found : nullptr);
    if (watchedSprite != nullptr)
        RefreshPoints(watchedSprite);
}

void pnroSpriteAttachPoint::OnEnable()
{
    if (IsLive(watchedSprite))
        watchedSprite->add_GeometryChanged(AT::RefreshHandler(this));
}

void pnroSpriteAttachPoint::OnDisable()
{
    if (IsLive(watchedSprite))
        watchedSprite->remove_GeometryChanged(AT::RefreshHandler(this));
}

void RegisterSpriteAttachPoint(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroSpriteAttachPoint;
    // RefreshHandler finds RefreshPoints by the name given here, so the two strings must agree.
    ClassBuilder<Self>(game, "", "pnroSpriteAttachPoint")
        .Field("watchedSprite", &Self::watchedSprite)
        .Field("pointTransforms", &Self::pointTransforms)
        .Field("hideUnusedPoints", &Self::hideUnusedPoints)
        .Field("nameCache", &Self::nameCache, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .StaticField("scratchFlags", &Self::scratchFlags, RH::kPrivateStatic)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("RefreshPoints", &Self::RefreshPoints)
        .Method("PlacePoint", &Self::PlacePoint)
        .Method("CachedName", &Self::CachedName)
        .Method("Awake", &Self::Awake)
        .Method("OnEnable", &Self::OnEnable)
        .Method("OnDisable", &Self::OnDisable);
}
} // namespace Pennaro
