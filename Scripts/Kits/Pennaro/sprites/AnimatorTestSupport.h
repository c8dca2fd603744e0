#pragma once
// The animator tests' doubles: an animator recording the sprite indices it applies, and a
// listener logging frame events ("event <clip> <frame>") and completions ("finished <clip>"),
// which can destroy an object on the next event; the older animated sprite's callbacks go to
// the same log ("frame <clip> <index> sprite <sprite index>", "completed <clip index>"). Clips
// and libraries made in code; a behaviour playing a clip by name and recording what is shown.
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace Tarnix
{
template<class T>
class List;
}

namespace Pennaro
{
class pnroAnimatedSprite;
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
    void SpriteFrame(Pennaro::pnroAnimatedSprite* sprite, Pennaro::pnroAnimationClip* clip, Pennaro::pnroAnimationFrame* frame, int32_t index);
    void SpriteCompleted(Pennaro::pnroAnimatedSprite* sprite, int32_t clipIndex);
};

// Runs its clip by name on its animator at Start (nothing when clipName is empty) and records,
// at each LateUpdate, the sprite index its object's sprite shows.
class ClipPlayer : public TE::MonoBehaviour
{
    TARNIX_CLASS(ClipPlayer, TE::MonoBehaviour)
public:
    void Start();
    void LateUpdate();

    Pennaro::pnroSpriteAnimator* animator;
    Tarnix::String* clipName;
};
// What each clip player recorded, by its object's name; the tests clear it.
std::map<std::string, std::vector<int32_t>>& ShownSprites();

// The log of every listener, in order; the tests clear it.
std::vector<std::string>& AnimatorLog();
// The animator's frame events and completions go to the log.
void ListenToAnimator(Pennaro::pnroSpriteAnimator* animator);
// The older sprite's two callbacks go to the log.
void ListenToAnimatedSprite(Pennaro::pnroAnimatedSprite* sprite);
// Frame i shows sprite i of the collection and raises its event.
Pennaro::pnroAnimationClip* NewAnimationClip(const char* name, Pennaro::pnroSpriteCollectionData* collection, int32_t frames, float fps,
                                             Pennaro::pnroClipWrap wrap);
// A library of the clips on the object.
Pennaro::pnroSpriteAnimation* NewAnimationLibrary(TE::GameObject* object, std::initializer_list<Pennaro::pnroAnimationClip*> clips);
// The next frame event destroys the object at once.
void DestroyOnAnimatorEvent(TE::GameObject* object);

void RegisterAnimatorTestScripts(Tarnix::Image* game);
} // namespace PennaroTest
