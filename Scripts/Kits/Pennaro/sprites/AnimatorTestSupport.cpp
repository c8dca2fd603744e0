/*
 * Supplies the animator tests with recording doubles, hand-made clips and clip libraries. A
 * listener is bound to an animator or an animated sprite through delegates, and its callbacks
 * write lines of text to one shared log. Clip players write the sprite index they see to a shared
 * map instead. The log, the map and the pending destruction are process-wide, so they carry over
 * from one test to the next unless reset. The script classes must be registered before a listener
 * is made, because its methods are looked up by name.
 */
#include "Scripts/Kits/Pennaro/sprites/AnimatorTestSupport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroAnimatedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

namespace PennaroTest
{
namespace
{
// One pending target for all listeners together; null means that no destruction is waiting.
TE::GameObject* s_DestroyOnEvent = nullptr;

// Looks the method up by name and parameter count among those registered for AnimatorListener, so
// both must agree with the registration below: FrameEvent takes 3 parameters, Finished takes 2. A
// rename in one place alone is not caught by the C++ compiler.
template<class D>
D* Handler(Tarnix::Object* listener, const char* method, int parameters)
{
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), listener, AnimatorListener::StaticClass()->FindOwnMethod(method, parameters)));
}
} // namespace

void RecordingAnimator::ApplyFrameSprite(Pennaro::pnroSpriteCollectionData* collection, int32_t index)
{
    // The list is made at the first applied frame, so a null list means that nothing was ever
    // applied.
    if (applied == nullptr)
        Tarnix::Collector::StoreReference(&applied, Tarnix::List<int32_t>::New());
    // Recorded before the base class runs, so the index is noted whatever the base then does with
    // it.
    applied->Add(index);
    pnroSpriteAnimator::ApplyFrameSprite(collection, index);
}

void AnimatorListener::FrameEvent(Pennaro::pnroSpriteAnimator*, Pennaro::pnroAnimationClip* clip, int32_t frame)
{
    AnimatorLog().push_back("event " + Pennaro::Utf8(clip->clipName) + " " + std::to_string(frame));
    if (TE::GameObject* doomed = s_DestroyOnEvent)
    {
        // Cleared before the destruction, so the request is used up by one event, and a frame
        // event raised while the object is being destroyed does not destroy it again.
        s_DestroyOnEvent = nullptr;
        TE::Object::DestroyImmediate(doomed);
    }
}

void AnimatorListener::Finished(Pennaro::pnroSpriteAnimator*, Pennaro::pnroAnimationClip* clip)
{
    // Completion may arrive without a clip, so the name is read only when there is one; the frame
    // callbacks need a clip.
    AnimatorLog().push_back("finished " + Pennaro::Utf8(clip != nullptr ? clip->clipName : nullptr));
}

void AnimatorListener::SpriteFrame(Pennaro::pnroAnimatedSprite*, Pennaro::pnroAnimationClip* clip, Pennaro::pnroAnimationFrame* frame, int32_t index)
{
    // Logs both the frame's position in the clip and the sprite it shows, since a clip may show
    // sprites in an order of its own.
    AnimatorLog().push_back("frame " + Pennaro::Utf8(clip->clipName) + " " + std::to_string(index) + " sprite " + std::to_string(frame->frameSpriteIndex));
}

void AnimatorListener::SpriteCompleted(Pennaro::pnroAnimatedSprite*, int32_t clipIndex)
{
    AnimatorLog().push_back("completed " + std::to_string(clipIndex));
}

void ClipPlayer::Start()
{
    if (!Tarnix::IsNullOrEmpty(clipName))
        animator->Run(clipName);
}

void ClipPlayer::LateUpdate()
{
    // The map creates the list at a name's first record. Players on objects of the same name share
    // one list, so a test that tells them apart needs distinct names.
    ShownSprites()[Pennaro::Utf8(GetGameObject()->GetName())].push_back(animator->get_Sprite()->get_spriteIndex());
}

std::map<std::string, std::vector<int32_t>>& ShownSprites()
{
    static std::map<std::string, std::vector<int32_t>> shown;
    return shown;
}

std::vector<std::string>& AnimatorLog()
{
    // Built on the first call and kept until the program ends; the reference stays valid, so
    // callers may clear it in place.
    static std::vector<std::string> log;
    return log;
}

void ListenToAnimator(Pennaro::pnroSpriteAnimator* animator)
{
    // Each call makes a new listener and replaces whatever handlers the animator held.
    auto* listener = static_cast<AnimatorListener*>(AnimatorListener::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&animator->onFrameEvent, Handler<Pennaro::pnroFrameEventSignal>(listener, "FrameEvent", 3));
    Tarnix::Collector::StoreReference(&animator->onClipFinished, Handler<Pennaro::pnroClipFinishedSignal>(listener, "Finished", 2));
}

void ListenToAnimatedSprite(Pennaro::pnroAnimatedSprite* sprite)
{
    auto* listener = static_cast<AnimatorListener*>(AnimatorListener::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&sprite->frameEventHandler, Handler<Pennaro::pnroAnimatedSpriteFrameEvent>(listener, "SpriteFrame", 4));
    // This callback carries the clip's index and not the clip, hence 2 parameters against the 4 of
    // the frame callback.
    Tarnix::Collector::StoreReference(&sprite->clipCompletedHandler, Handler<Pennaro::pnroAnimatedSpriteCompleted>(listener, "SpriteCompleted", 2));
}

Pennaro::pnroAnimationClip* NewAnimationClip(const char* name, Pennaro::pnroSpriteCollectionData* collection, int32_t frames, float fps,
                                             Pennaro::pnroClipWrap wrap)
{
    using Tarnix::Collector;
    Pennaro::pnroAnimationClip* clip = Pennaro::pnroAnimationClip::New();
    Collector::StoreReference(&clip->clipName, Pennaro::Text(name));
    auto* list = Tarnix::ArrayOf<Pennaro::pnroAnimationFrame*>::New(frames);
    for (int32_t i = 0; i < frames; ++i)
    {
        Pennaro::pnroAnimationFrame* frame = Pennaro::pnroAnimationFrame::New();
        Collector::StoreReference(&frame->frameCollection, collection);
        // With 3 frames the clip shows sprites 0, 1 and 2, so the collection should hold at least
        // as many sprites as there are frames.
        frame->frameSpriteIndex = i;
        frame->raisesEvent = true;
        Collector::StoreReference(&(*list)[i], frame);
    }
    // Stored even when frames is 0; the clip then has an empty list and not a null one.
    Collector::StoreReference(&clip->frameList, list);
    clip->framesPerSecond = fps;
    clip->wrapKind = wrap;
    return clip;
}

Pennaro::pnroSpriteAnimation* NewAnimationLibrary(TE::GameObject* object, std::initializer_list<Pennaro::pnroAnimationClip*> clips)
{
    auto* library = object->AddComponent<Pennaro::pnroSpriteAnimation>();
    auto* list = Tarnix::ArrayOf<Pennaro::pnroAnimationClip*>::New(int32_t(clips.size()));
    int32_t i = 0;
    // Clips keep the order of the call, so the first one given has index 0 in the library.
    for (Pennaro::pnroAnimationClip* clip : clips)
        Tarnix::Collector::StoreReference(&(*list)[i++], clip);
    Tarnix::Collector::StoreReference(&library->clipList, list);
    return library;
}

// A second call before the next event replaces the target, and null cancels the request.
void DestroyOnAnimatorEvent(TE::GameObject* object)
{
    s_DestroyOnEvent = object;
}

void RegisterAnimatorTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<RecordingAnimator>(game, "", "RecordingAnimator")
        .Field("applied", &RecordingAnimator::applied)
        .Method("ApplyFrameSprite", &RecordingAnimator::ApplyFrameSprite, MethodAttributes::Public | MethodAttributes::Virtual);
    ClassBuilder<ClipPlayer>(game, "", "ClipPlayer")
        .Field("animator", &ClipPlayer::animator)
        .Field("clipName", &ClipPlayer::clipName)
        .Method("Start", &ClipPlayer::Start)
        .Method("LateUpdate", &ClipPlayer::LateUpdate);
    // These names are the ones Handler searches for when a listener is bound.
    ClassBuilder<AnimatorListener>(game, "", "AnimatorListener")
        .Method("FrameEvent", &AnimatorListener::FrameEvent)
        .Method("Finished", &AnimatorListener::Finished)
        .Method("SpriteFrame", &AnimatorListener::SpriteFrame)
        .Method("SpriteCompleted", &AnimatorListener::SpriteCompleted);
}
} // namespace PennaroTest
