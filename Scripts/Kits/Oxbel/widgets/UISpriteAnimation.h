#pragma once
// UISpriteAnimation ("Oxbel/UI/Sprite Animation"): a flip-book on the UISprite of its own
// object: the atlas's sprite names that start with a prefix, ordered as text, switched through
// at a frame rate on the unscaled clock (a stall counts as at most one second), looping or
// stopping after wrapping to the first. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;
class UISprite;

class UISpriteAnimation : public TE::MonoBehaviour
{
    TARNIX_CLASS(UISpriteAnimation, TE::MonoBehaviour)
public:
    void Ctor();

    int32_t GetFrames();
    int32_t GetFramesPerSecond() { return framesPerSecond; }
    void SetFramesPerSecond(int32_t value) { framesPerSecond = value; }
    Tarnix::String* GetNamePrefix() { return namePrefix; }
    // Rebuilds the frame list only when the text differs.
    void SetNamePrefix(Tarnix::String* value);
    bool GetLoop() { return loop; }
    void SetLoop(bool value) { loop = value; }
    bool GetIsPlaying() { return active; }

    void Start() { RebuildSpriteList(); }
    void Update();
    void RebuildSpriteList();
    void Play() { active = true; }
    void Pause() { active = false; }
    void ResetToBeginning();

    int32_t frameIndex;
    int32_t framesPerSecond;
    Tarnix::String* namePrefix;
    bool loop;
    bool snap;
    UISprite* sprite;
    float delta;
    bool active;
    Tarnix::List<Tarnix::String*>* spriteNames;

private:
    void ShowFrame();
};

void RegisterUISpriteAnimation(Tarnix::Image* game);
} // namespace Oxbel
