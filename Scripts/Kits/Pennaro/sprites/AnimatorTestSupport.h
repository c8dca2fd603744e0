#pragma once
// The animator tests' doubles: an animator recording the sprite indices it applies, and a
// listener logging frame events ("event <clip> <frame>") and completions ("finished <clip>"),
// which can destroy an object on the next event.
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"

#include <string>
#include <vector>

namespace Tarnix
{
template<class T>
class List;
}

namespace PennaroTest
{
namespace TE = TrelmEngine;

class RecordingAnimator : public Pennaro::pnroSpriteAnimator
{
    TARNIX_CLASS(RecordingAnimator, Pennaro::pnroSpriteAnimator)
public:
    void ApplyFrameSprite(Pennaro::pnroSpriteCollectionData* collection, int32_t index) override;

    Tarnix::List<int32_t>* applied;
};

class AnimatorListener : public Tarnix::Object
{
    TARNIX_CLASS(AnimatorListener, Tarnix::Object)
public:
    void FrameEvent(Pennaro::pnroSpriteAnimator* animator, Pennaro::pnroAnimationClip* clip, int32_t frame);
    void Finished(Pennaro::pnroSpriteAnimator* animator, Pennaro::pnroAnimationClip* clip);
};

// The log of every listener, in order; the tests clear it.
std::vector<std::string>& AnimatorLog();
// The animator's frame events and completions go to the log.
void ListenToAnimator(Pennaro::pnroSpriteAnimator* animator);
// The next frame event destroys the object at once.
void DestroyOnAnimatorEvent(TE::GameObject* object);

void RegisterAnimatorTestScripts(Tarnix::Image* game);
} // namespace PennaroTest
