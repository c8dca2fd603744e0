/*
 * Builds the records of detected objects, compares them by game object and turns lists of them
 * into text. Make fills a record from one transform in a single step, so the record is a snapshot
 * that can outlast its object. Hashing and validity therefore first check that the game object is
 * still live. RegisterTarget exposes these functions to the runtime.
 */
#include "Scripts/Kits/Targeting/Target.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Projectile.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <vector>

namespace Targeting
{
namespace TE = TrelmEngine;

// With a null game object, IsValid is false and the hash is 0.
const Target Target::Null{};

namespace
{
// The tracker is typed only as a behaviour, so its run-time class decides; null counts as no
// projectile.
bool IsProjectile(TE::MonoBehaviour* tracker)
{
    return tracker != nullptr && tracker->GetClass()->HasParent(Projectile::StaticClass());
}
} // namespace

Target Target::Make(TE::Transform* transform, TE::MonoBehaviour* targetTracker)
{
    // A destroyed transform is refused like a null one, before anything is read from it.
    if (!IsLive(transform))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    // Zeroed first because fireController is not set here and must start as null.
    Target record{};
    record.gameObject = transform->GetGameObject();
    record.transform = transform;
    record.targetable = transform->GetComponent<Targetable>();
    record.targetTracker = targetTracker;
    record.projectile = IsProjectile(targetTracker) ? targetTracker : nullptr;
    return record;
}

bool Target::Equals(const Target& other) const
{
    // Only the game object counts: records of one ship made by two trackers are equal.
    return TE::Object::op_Equality(gameObject, other.gameObject);
}

bool Target::Equals(Tarnix::Object* other) const
{
    if (other == nullptr)
        return false;
    return Equals(Tarnix::UnboxAs<Target>(other));
}

int32_t Target::GetHashCode() const
{
    // Equal records hash equally: every game object that equals null hashes as null.
    return IsLive(gameObject) ? gameObject->GetHashCode() : 0;
}

bool Target::IsValid() const
{
    return IsLive(gameObject) && gameObject->GetActiveInHierarchy();
}

TargetList* TargetLists::New()
{
    return TargetList::New();
}

Tarnix::String* TargetLists::ToString(TargetList* list)
{
    const int32_t count = list->Count();
    std::vector<std::string> slots(static_cast<size_t>(count));
    size_t filled = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        TE::Transform* transform = (*list)[i].transform;
        // Only live transforms advance filled. With the middle of three gone, the outer names take
        // slots 0 and 1, and slot 2 stays empty.
        if (IsLive(transform))
            slots[filled++] = Utf8(transform->GetName());
    }
    std::string joined;
    // Empty slots are joined too, so three records give two separators whatever has been
    // destroyed.
    for (size_t i = 0; i < slots.size(); ++i)
        joined += (i == 0 ? "" : kListSeparator) + slots[i];
    return Text(joined);
}

void RegisterTarget(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Overloaded members need their signature spelled out to select one.
    ClassBuilder<Target>(game, "", "Target", RH::kValueType)
        .Field("gameObject", &Target::gameObject)
        .Field("transform", &Target::transform)
        .Field("targetable", &Target::targetable)
        .Field("targetTracker", &Target::targetTracker)
        .Field("fireController", &Target::fireController)
        .Field("projectile", &Target::projectile)
        .StaticField("Null", RH::Mutable(&Target::Null), FieldAttributes::Public | FieldAttributes::InitOnly)
        .Method(".ctor", RH::Member<Target, void(TE::Transform*, TE::MonoBehaviour*)>(&Target::Ctor), RH::kConstructor)
        .Method(".ctor", RH::Member<Target, void(Target)>(&Target::Ctor), RH::kConstructor)
        .Method("Equals", &Target::EqualsTarget)
        .Method("Equals", RH::Member<Target, bool(Tarnix::Object*) const>(&Target::Equals), RH::kOverride)
        .Method("op_Equality", &Target::OpEquality)
        .Method("op_Inequality", &Target::OpInequality)
        .Method("GetHashCode", &Target::GetHashCode, RH::kOverride)
        .Method("get_isValid", &Target::IsValid, RH::kAccessor);
    ClassBuilder<TargetLists>(game, "", "TargetList", RH::kStaticClass)
        .Method("New", &TargetLists::New)
        .Method("ToString", &TargetLists::ToString);
}
} // namespace Targeting
