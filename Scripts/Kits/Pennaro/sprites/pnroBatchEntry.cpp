/*
 * Creates, edits and resolves one record of a static sprite batch, and describes its type to the
 * script runtime. New allocates the managed object and has Ctor fill in its defaults; from then on
 * it is plain storage, changed through accessors and option bits. GetSpriteEntry follows the
 * stored collection and index to a sprite entry on every call, so a changed collection or index
 * takes effect at once. References to managed objects are stored through the Collector.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroBatchEntry.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

namespace Pennaro
{
using Tarnix::Collector;

// Sets only the fields whose default is not zero. The others, such as spriteIndex and options,
// rely on the object's memory starting out zeroed.
void pnroBatchEntry::Ctor()
{
    kind = pnroBatchKind::Plain;
    Collector::StoreReference(&label, Tarnix::String::Empty());
    // -1 stands for none, because 0 is a valid index.
    parentIndex = -1;
    textIndex = -1;
    // An all-zero quaternion is no rotation, and a zero scale would collapse the sprite to a
    // point, so identity and ones are written out.
    localRotation = TE::Quaternion::GetIdentity();
    localScale = {1.0f, 1.0f, 1.0f};
    tint = {1.0f, 1.0f, 1.0f, 1.0f};
    meshScale = {1.0f, 1.0f, 1.0f};
    depthHalfSize = 1.0f;
    Collector::StoreReference(&text, Tarnix::String::Empty());
    localToBatch = TE::Matrix4x4::GetIdentity();
}

pnroBatchEntry* pnroBatchEntry::New()
{
    // NewObject only allocates; without the Ctor call the entry would start as kind Empty with
    // parent 0.
    auto* entry = static_cast<pnroBatchEntry*>(StaticClass()->NewObject());
    entry->Ctor();
    return entry;
}

// Not inline like the other setters, because a reference to a managed object has to go through the
// Collector.
void pnroBatchEntry::set_text(Tarnix::String* value)
{
    Collector::StoreReference(&text, value);
}

void pnroBatchEntry::SetOption(pnroBatchOption option, bool on)
{
    // Touches only the given bit. From options 1, turning BorderOnly on gives 1 | 2 = 3; turning
    // BoxCollider off then gives 3 & ~1 = 2.
    options = on ? options | int32_t(option) : options & ~int32_t(option);
}

pnroSpriteEntry* pnroBatchEntry::GetSpriteEntry()
{
    // A destroyed collection counts as none, which is why IsLive is used and not a null test.
    if (!IsLive(collection) || spriteIndex == -1)
        return nullptr;
    // The index applies to the effective collection's entries, which need not be those of the
    // collection stored here.
    pnroSpriteCollectionData* effective = collection->GetEffective();
    if (effective == nullptr || effective->entries == nullptr)
        RaiseNullReference();
    return (*effective->entries)[spriteIndex];
}

void RegisterBatchEntry(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroBatchEntry;
    ClassBuilder<pnroBatchKind>(game, "", "pnroBatchKind");
    ClassBuilder<pnroBatchOption>(game, "", "pnroBatchOption");
    ClassBuilder<pnroBatcherOption>(game, "", "pnroBatcherOption");
    // The strings are the names that scripts and serialized data use, so they must stay when a C++
    // member is renamed. The clip and border accessors share shapeA and shapeB: setting clipMin
    // also changes borderMin, and the kind decides which meaning holds.
    ClassBuilder<Self>(game, "", "pnroBatchEntry", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("kind", &Self::kind)
        .Field("label", &Self::label)
        .Field("parentIndex", &Self::parentIndex)
        .Field("spriteIndex", &Self::spriteIndex)
        .Field("textIndex", &Self::textIndex)
        .Field("collection", &Self::collection)
        .Field("localRotation", &Self::localRotation)
        .Field("localPosition", &Self::localPosition)
        .Field("localScale", &Self::localScale)
        .Field("tint", &Self::tint)
        .Field("meshScale", &Self::meshScale)
        .Field("shapeA", &Self::shapeA)
        .Field("shapeB", &Self::shapeB)
        .Field("size", &Self::size)
        .Field("depthOffset", &Self::depthOffset)
        .Field("depthHalfSize", &Self::depthHalfSize)
        .Field("text", &Self::text)
        .Field("options", &Self::options)
        .Field("anchor", &Self::anchor)
        .Field("localToBatch", &Self::localToBatch)
        .Field("boundsCentre", &Self::boundsCentre)
        .Field("boundsHalfSize", &Self::boundsHalfSize)
        .Constructor<&Self::Ctor>()
        .Method("get_clipMin", &Self::get_clipMin, RH::kAccessor)
        .Method("set_clipMin", &Self::set_clipMin, RH::kAccessor)
        .Method("get_clipMax", &Self::get_clipMax, RH::kAccessor)
        .Method("set_clipMax", &Self::set_clipMax, RH::kAccessor)
        .Method("get_borderMin", &Self::get_borderMin, RH::kAccessor)
        .Method("set_borderMin", &Self::set_borderMin, RH::kAccessor)
        .Method("get_borderMax", &Self::get_borderMax, RH::kAccessor)
        .Method("set_borderMax", &Self::set_borderMax, RH::kAccessor)
        .Method("get_size", &Self::get_size, RH::kAccessor)
        .Method("set_size", &Self::set_size, RH::kAccessor)
        .Method("get_depthOffset", &Self::get_depthOffset, RH::kAccessor)
        .Method("set_depthOffset", &Self::set_depthOffset, RH::kAccessor)
        .Method("get_depthHalfSize", &Self::get_depthHalfSize, RH::kAccessor)
        .Method("set_depthHalfSize", &Self::set_depthHalfSize, RH::kAccessor)
        .Method("get_text", &Self::get_text, RH::kAccessor)
        .Method("set_text", &Self::set_text, RH::kAccessor)
        .Method("get_boundsCentre", &Self::get_boundsCentre, RH::kAccessor)
        .Method("set_boundsCentre", &Self::set_boundsCentre, RH::kAccessor)
        .Method("get_boundsHalfSize", &Self::get_boundsHalfSize, RH::kAccessor)
        .Method("set_boundsHalfSize", &Self::set_boundsHalfSize, RH::kAccessor)
        .Method("HasGeometry", &Self::HasGeometry)
        .Method("HasOption", &Self::HasOption)
        .Method("SetOption", &Self::SetOption)
        .Method("GetSpriteEntry", &Self::GetSpriteEntry);
}
} // namespace Pennaro
