/*
 * Holds the parts of the singleton templates that do not depend on the concrete type: finding,
 * counting and making instances through the runtime class, and tracking lock objects. The
 * templates pass in T's class and cast the component they get back.
 */
#include "Scripts/Game/Shell/Singletons.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"

#include <vector>

namespace Game
{
namespace TE = TrelmEngine;

namespace SingletonDetail
{
std::string QualifiedName(Tarnix::Class* klass)
{
    return klass->GetFullName();
}

Tarnix::String* Text(const std::string& utf8)
{
    return Tarnix::String::New(utf8.c_str());
}

std::string CarrierPrefix()
{
    return GameNames::kSingletonCarrierPrefix;
}

TE::Component* NewCarrier(const std::string& name, Tarnix::Class* klass)
{
    TE::GameObject* carrier = TE::GameObject::New(Text(name));
    return TE::SoftCast<TE::Component>(carrier->AddComponent(TE::TypeOfClass(klass)));
}

void LogDuplicates(Tarnix::Class* klass)
{
    TE::Debug::LogError(Text(GameNames::kLockedSingletonDuplicates + QualifiedName(klass)));
}

namespace
{
// A local static is built on first use, so the list is ready whenever the first lock is made.
std::vector<Tarnix::Object**>& LockSlots()
{
    static std::vector<Tarnix::Object**> s_Slots;
    return s_Slots;
}
} // namespace

Tarnix::Object* NewLock(Tarnix::Object** slot)
{
    // The address of the static field is kept, not the lock, so that the release can empty the
    // field itself.
    LockSlots().push_back(slot);
    return Tarnix::Object::StaticClass()->NewObject();
}

int32_t CountLoaded(Tarnix::Class* klass)
{
    return TE::Object::FindObjectsOfType(TE::TypeOfClass(klass))->GetLength();
}

TE::Component* FindFirst(Tarnix::Class* klass)
{
    return TE::SoftCast<TE::Component>(TE::Object::FindObjectOfType(TE::TypeOfClass(klass)));
}
} // namespace SingletonDetail

void SingletonBase::Awake()
{
    Tarnix::Collector::StoreReference(&cachedTransform, GetTransform());
}

void ReleaseSingletonLocks()
{
    for (Tarnix::Object** slot : SingletonDetail::LockSlots())
        Tarnix::Collector::StoreReference(slot, nullptr);
    // The slots are forgotten too: a later Lock() finds its field null, makes a new lock and lists
    // the slot again.
    SingletonDetail::LockSlots().clear();
}

void RegisterSingletons(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<SingletonBase>(game, GameNames::kNamespace, "SingletonBase")
        .Field("cachedTransform", &SingletonBase::cachedTransform)
        .Method("Awake", &SingletonBase::Awake);
}
} // namespace Game
