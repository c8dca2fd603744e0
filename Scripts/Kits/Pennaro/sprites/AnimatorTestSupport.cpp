#include "Scripts/Kits/Pennaro/sprites/AnimatorTestSupport.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

namespace PennaroTest
{
namespace
{
TE::GameObject* s_DestroyOnEvent = nullptr;

template<class D>
D* Handler(Tarnix::Object* listener, const char* method, int parameters)
{
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), listener, AnimatorListener::StaticClass()->FindOwnMethod(method, parameters)));
}
} // namespace

void RecordingAnimator::ApplyFrameSprite(Pennaro::pnroSpriteCollectionData* collection, int32_t index)
{
    if (applied == nullptr)
        Tarnix::Collector::StoreReference(&applied, Tarnix::List<int32_t>::New());
    applied->Add(index);
    pnroSpriteAnimator::ApplyFrameSprite(collection, index);
}

void AnimatorListener::FrameEvent(Pennaro::pnroSpriteAnimator*, Pennaro::pnroAnimationClip* clip, int32_t frame)
{
    AnimatorLog().push_back("event " + Pennaro::Utf8(clip->clipName) + " " + std::to_string(frame));
    if (TE::GameObject* doomed = s_DestroyOnEvent)
    {
        s_DestroyOnEvent = nullptr;
        TE::Object::DestroyImmediate(doomed);
    }
}

void AnimatorListener::Finished(Pennaro::pnroSpriteAnimator*, Pennaro::pnroAnimationClip* clip)
{
    AnimatorLog().push_back("finished " + Pennaro::Utf8(clip != nullptr ? clip->clipName : nullptr));
}

std::vector<std::string>& AnimatorLog()
{
    static std::vector<std::string> log;
    return log;
}

void ListenToAnimator(Pennaro::pnroSpriteAnimator* animator)
{
    auto* listener = static_cast<AnimatorListener*>(AnimatorListener::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&animator->onFrameEvent, Handler<Pennaro::pnroFrameEventSignal>(listener, "FrameEvent", 3));
    Tarnix::Collector::StoreReference(&animator->onClipFinished, Handler<Pennaro::pnroClipFinishedSignal>(listener, "Finished", 2));
}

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
    ClassBuilder<AnimatorListener>(game, "", "AnimatorListener")
        .Method("FrameEvent", &AnimatorListener::FrameEvent)
        .Method("Finished", &AnimatorListener::Finished);
}
} // namespace PennaroTest
