#pragma once
// UIPlaySound ("Oxbel/Interaction/Play Sound"): plays a clip through the kit's interface sound
// when its object gets the event of `playOn`: 0 click, 1 hover in, 2 hover out, 3 press,
// 4 release, 6 enable, 7 disable (no event plays 5: such a component plays only through Play).
// Events play only while `mayPlay` (enabled, and the object's button, if any, enabled). Main
// thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class AudioClip;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIPlaySound : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIPlaySound, TE::MonoBehaviour)
public:
    // The values of playOn.
    static constexpr int32_t kClick = 0, kHoverIn = 1, kHoverOut = 2, kPress = 3, kRelease = 4, kEnable = 6, kDisable = 7;

    void Ctor();
    bool GetMayPlay();
    void OnEnable();
    void OnDisable();
    void OnHover(bool isOver);
    void OnPress(bool isPressed);
    void OnClick();
    void OnSelect(bool isSelected);
    void Play();

    TE::AudioClip* sound;
    int32_t playOn;
    float volume;
    float pitch;
    bool isOver;
};

void RegisterUIPlaySound(Tarnix::Image* game);
} // namespace Oxbel
