/*
 * Holds frame animation as data: a library lists clips, a clip lists frames, and a frame names a
 * collection, a sprite index and an optional event. Nothing here advances time; callers look up a
 * clip and read its frames. Copying a clip makes new frame objects but shares the collections they
 * point to. A lookup that finds nothing answers null or -1, whereas copying from a null source
 * raises. Lists and their slots may be null, which the lookups allow for.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;

namespace AnimationParts
{
template<class T>
T& Required(T* value)
{
    if (value == nullptr)
        RaiseNullReference();
    return *value;
}
} // namespace AnimationParts

// --- frames -------------------------------------------------------------------------------------

void pnroAnimationFrame::Ctor()
{
    // Text starts as the empty string, not null, so a new frame's event text can be read without a
    // null test.
    Collector::StoreReference(&eventText, String::Empty());
}

pnroAnimationFrame* pnroAnimationFrame::New()
{
    auto* frame = static_cast<pnroAnimationFrame*>(StaticClass()->NewObject());
    // Ctor is called by hand after NewObject, so frames made from C++ get the same defaults as
    // those made through the registered constructor.
    AnimationParts::Required(frame).Ctor();
    return frame;
}

void pnroAnimationFrame::CopyFrameFrom(pnroAnimationFrame* source)
{
    CopyFrameFrom(source, true);
}

void pnroAnimationFrame::CopyFrameFrom(pnroAnimationFrame* source, bool withEvent)
{
    // The collection is shared with the source, not copied. Without withEvent, the target keeps
    // whatever event it had.
    pnroAnimationFrame& from = AnimationParts::Required(source);
    Collector::StoreReference(&frameCollection, from.frameCollection);
    frameSpriteIndex = from.frameSpriteIndex;
    if (withEvent)
        CopyEventFrom(source);
}

void pnroAnimationFrame::CopyEventFrom(pnroAnimationFrame* source)
{
    pnroAnimationFrame& from = AnimationParts::Required(source);
    raisesEvent = from.raisesEvent;
    Collector::StoreReference(&eventText, from.eventText);
    eventInt = from.eventInt;
    eventFloat = from.eventFloat;
}

void pnroAnimationFrame::ClearEvent()
{
    // Only the event is reset; the frame goes on showing its sprite.
    raisesEvent = false;
    Collector::StoreReference(&eventText, String::Empty());
    eventInt = 0;
    eventFloat = 0.0f;
}

// --- clips --------------------------------------------------------------------------------------

void pnroAnimationClip::Ctor()
{
    Collector::StoreReference(&clipName, Text(kDefaultClipName));
    // An empty list rather than null, so FrameAt and the loops over it have an array to work on
    // from the start.
    Collector::StoreReference(&frameList, Tarnix::ArrayOf<pnroAnimationFrame*>::New(0));
    framesPerSecond = 30.0f;
}

pnroAnimationClip* pnroAnimationClip::New()
{
    auto* clip = static_cast<pnroAnimationClip*>(StaticClass()->NewObject());
    AnimationParts::Required(clip).Ctor();
    return clip;
}

pnroAnimationClip* pnroAnimationClip::New(pnroAnimationClip* source)
{
    // Starts from a complete default clip, which the copy then overwrites field by field.
    pnroAnimationClip* clip = New();
    clip->CopyClipFrom(source);
    return clip;
}

void pnroAnimationClip::CopyClipFrom(pnroAnimationClip* source)
{
    pnroAnimationClip& from = AnimationParts::Required(source);
    Collector::StoreReference(&clipName, from.clipName);
    // Stays null when the source has no list, so the copy can be told from a clip with an empty
    // one.
    Tarnix::ArrayOf<pnroAnimationFrame*>* frames = nullptr;
    if (from.frameList != nullptr)
    {
        int32_t count = LengthOf(from.frameList);
        // A still-frame clip with 4 frames logs that 3 are left out and copies the first. One with
        // 0 or 1 frames passes without a message.
        if (from.wrapKind == pnroClipWrap::StillFrame && count >= 2)
        {
            LogError("animation clip '" + Utf8(from.clipName) + "': a still-frame clip shows one frame; the other " + std::to_string(count - 1) +
                     " are left out");
            count = 1;
        }
        // The new list is filled before it replaces the old one, so copying a clip onto itself
        // still reads the original frames.
        frames = Tarnix::ArrayOf<pnroAnimationFrame*>::New(count);
        // A null slot stays null at its own position, so the frames after it keep their indices.
        for (int32_t i = 0; i < count; ++i)
            if (pnroAnimationFrame* frame = (*from.frameList)[i])
            {
                // Each frame is a new object: editing a frame of the copy does not change the
                // source clip.
                pnroAnimationFrame* copy = pnroAnimationFrame::New();
                copy->CopyFrameFrom(frame);
                Collector::StoreReference(&(*frames)[i], copy);
            }
    }
    Collector::StoreReference(&frameList, frames);
    framesPerSecond = from.framesPerSecond;
    sectionStart = from.sectionStart;
    wrapKind = from.wrapKind;
}

void pnroAnimationClip::ResetClip()
{
    // Differs from Ctor, which gives the default name. With no frames left, IsBlank holds and
    // ClipAt answers null for this clip.
    Collector::StoreReference(&clipName, String::Empty());
    Collector::StoreReference(&frameList, Tarnix::ArrayOf<pnroAnimationFrame*>::New(0));
    framesPerSecond = 30.0f;
    sectionStart = 0;
    wrapKind = pnroClipWrap::Repeat;
}

pnroAnimationFrame* pnroAnimationClip::FrameAt(int32_t index)
{
    // The index goes to the array as it is, so callers keep it within 0 to FrameCount() - 1. A
    // missing list raises.
    return AnimationParts::Required(frameList)[index];
}

bool pnroAnimationClip::IsBlank()
{
    // Either lack is enough: a clip with frames but no name is blank too. Null frames still count
    // towards the length, so a clip that is not blank may have no usable frame.
    return Tarnix::IsNullOrEmpty(clipName) || LengthOf(frameList) == 0;
}

int32_t pnroAnimationClip::FrameCount()
{
    return LengthOf(frameList);
}

// --- the library --------------------------------------------------------------------------------

pnroAnimationClip* pnroSpriteAnimation::FindClip(String* name)
{
    // Blank clips are not filtered here, unlike in ClipAt: a named clip without frames is found by
    // its name but not by its index.
    const int32_t index = IndexOfClipName(name);
    return index < 0 ? nullptr : (*clipList)[index];
}

pnroAnimationClip* pnroSpriteAnimation::ClipAt(int32_t id)
{
    // With three clips, -1 and 3 both give null, so a stored id that has gone out of range is
    // harmless to ask for.
    if (id < 0 || id >= LengthOf(clipList))
        return nullptr;
    pnroAnimationClip* clip = (*clipList)[id];
    return clip == nullptr || clip->IsBlank() ? nullptr : clip;
}

int32_t pnroSpriteAnimation::IndexOfClipName(String* name)
{
    // The first match wins, so a later clip of the same name can be reached only by index. Empty
    // slots are skipped.
    for (int32_t i = 0; i < LengthOf(clipList); ++i)
        if (pnroAnimationClip* clip = (*clipList)[i]; clip != nullptr && SameText(clip->clipName, name))
            return i;
    return -1;
}

int32_t pnroSpriteAnimation::IndexOfClip(pnroAnimationClip* clip)
{
    // Compares identity, not content: a copy of a listed clip gives -1. Null as the argument finds
    // the first empty slot, if there is one.
    for (int32_t i = 0; i < LengthOf(clipList); ++i)
        if ((*clipList)[i] == clip)
            return i;
    return -1;
}

pnroAnimationClip* pnroSpriteAnimation::FirstPlayableClip()
{
    for (int32_t i = 0; i < LengthOf(clipList); ++i)
    {
        pnroAnimationClip* clip = (*clipList)[i];
        if (clip == nullptr || clip->IsBlank())
            continue;
        // Index 0 exists because IsBlank has ruled out an empty list.
        pnroAnimationFrame* first = (*clip->frameList)[0];
        // Only the first frame decides. Its collection must be live and its index must not be -1;
        // whether the index lies within the collection is not looked at.
        if (first != nullptr && IsLive(first->frameCollection) && first->frameSpriteIndex != -1)
            return clip;
    }
    return nullptr;
}

void RegisterSpriteAnimation(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<pnroClipWrap>(game, "", "pnroClipWrap");
    // CopyFrameFrom has two overloads, so each is registered with its full signature; the bare
    // name would be ambiguous.
    ClassBuilder<pnroAnimationFrame>(game, "", "pnroAnimationFrame", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("frameCollection", &pnroAnimationFrame::frameCollection)
        .Field("frameSpriteIndex", &pnroAnimationFrame::frameSpriteIndex)
        .Field("raisesEvent", &pnroAnimationFrame::raisesEvent)
        .Field("eventText", &pnroAnimationFrame::eventText)
        .Field("eventInt", &pnroAnimationFrame::eventInt)
        .Field("eventFloat", &pnroAnimationFrame::eventFloat)
        .Constructor<&pnroAnimationFrame::Ctor>()
        .Method("CopyFrameFrom", RH::Member<pnroAnimationFrame, void(pnroAnimationFrame*)>(&pnroAnimationFrame::CopyFrameFrom))
        .Method("CopyFrameFrom", RH::Member<pnroAnimationFrame, void(pnroAnimationFrame*, bool)>(&pnroAnimationFrame::CopyFrameFrom))
        .Method("CopyEventFrom", &pnroAnimationFrame::CopyEventFrom)
        .Method("ClearEvent", &pnroAnimationFrame::ClearEvent);
    ClassBuilder<pnroAnimationClip>(game, "", "pnroAnimationClip", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("clipName", &pnroAnimationClip::clipName)
        .Field("frameList", &pnroAnimationClip::frameList)
        .Field("framesPerSecond", &pnroAnimationClip::framesPerSecond)
        .Field("sectionStart", &pnroAnimationClip::sectionStart)
        .Field("wrapKind", &pnroAnimationClip::wrapKind)
        .Constructor<&pnroAnimationClip::Ctor>()
        .Method("CopyClipFrom", &pnroAnimationClip::CopyClipFrom)
        .Method("ResetClip", &pnroAnimationClip::ResetClip)
        .Method("FrameAt", &pnroAnimationClip::FrameAt)
        .Method("IsBlank", &pnroAnimationClip::IsBlank);
    ClassBuilder<pnroSpriteAnimation>(game, "", "pnroSpriteAnimation")
        .Field("clipList", &pnroSpriteAnimation::clipList)
        .Method("FindClip", &pnroSpriteAnimation::FindClip)
        .Method("ClipAt", &pnroSpriteAnimation::ClipAt)
        .Method("IndexOfClipName", &pnroSpriteAnimation::IndexOfClipName)
        .Method("IndexOfClip", &pnroSpriteAnimation::IndexOfClip)
        .Method("FirstPlayableClip", &pnroSpriteAnimation::FirstPlayableClip);
}
} // namespace Pennaro
