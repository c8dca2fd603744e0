#pragma once
// Target: the record of one detected object, copied by value (game object, transform, its
// Targetable, the producing tracker, the fire controller that fired at it, the projectile).
// Two records are equal when they name the same game object under engine-object equality, so
// records of destroyed objects equal each other and Target::Null. TargetList is the ordinary
// List<Target> (the runtime's lists are final); its text form is TargetLists::ToString.
// The tracker, fire controller and projectile fields are typed as behaviours: the record's class
// is registered before the components' classes, whose fields and members name records.
// Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class GameObject;
class MonoBehaviour;
class Transform;
} // namespace TrelmEngine

namespace Targeting
{
class Targetable;

struct Target
{
    TARNIX_VALUE_TYPE(Target)
    TrelmEngine::GameObject* gameObject;
    TrelmEngine::Transform* transform;
    Targetable* targetable;
    TrelmEngine::MonoBehaviour* targetTracker;
    TrelmEngine::MonoBehaviour* fireController;
    TrelmEngine::MonoBehaviour* projectile;

    static const Target Null;

    // A null transform raises NullReferenceException. projectile is the tracker when the
    // tracker is a Projectile.
    static Target Make(TrelmEngine::Transform* transform, TrelmEngine::MonoBehaviour* targetTracker);
    void Ctor(TrelmEngine::Transform* transform, TrelmEngine::MonoBehaviour* targetTracker) { *this = Make(transform, targetTracker); }
    void Ctor(Target other) { *this = other; }

    bool Equals(const Target& other) const;
    bool EqualsTarget(Target other) const { return Equals(other); }
    static bool OpEquality(Target a, Target b) { return a.Equals(b); }
    static bool OpInequality(Target a, Target b) { return !a.Equals(b); }
    // False for null; InvalidCastException for anything but a boxed Target.
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    // The game object lives and is active in the hierarchy.
    bool IsValid() const;
};

inline bool operator==(const Target& a, const Target& b)
{
    return a.Equals(b);
}
inline bool operator!=(const Target& a, const Target& b)
{
    return !a.Equals(b);
}

using TargetList = Tarnix::List<Target>;

class TargetLists : public Tarnix::Object
{
    TARNIX_CLASS(TargetLists, Tarnix::Object)
public:
    static TargetList* New();
    // The transforms' names in order joined by the list separator; a record whose transform is
    // gone leaves an empty entry at the end instead of its place.
    static Tarnix::String* ToString(TargetList* list);
};

void RegisterTarget(Tarnix::Image* game);
} // namespace Targeting
