#pragma once
// pnroUISoundItem: plays a clip on each of four signals of its UI item (press start, press end,
// tap, touch end) through the shared UI audio manager. Only signals with a clip are listened
// to. Main thread.
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"

namespace TrelmEngine
{
class AudioClip;
}

namespace Pennaro
{
class pnroUISoundItem : public pnroUIBaseItemControl
{
    TARNIX_CLASS(pnroUISoundItem, pnroUIBaseItemControl)
public:
    // Plays once at the listener's volume through the UI audio manager (found or made).
    static void EmitSound(TE::AudioClip* clip);

    void OnEnable() { Subscribe(true); }
    void OnDisable() { Subscribe(false); }
    void PlayPressSound() { EmitSound(pressSound); }
    void PlayPressEndSound() { EmitSound(pressEndSound); }
    void PlayTapSound() { EmitSound(tapSound); }
    void PlayTouchEndSound() { EmitSound(touchEndSound); }

    TE::AudioClip* pressSound;
    TE::AudioClip* pressEndSound;
    TE::AudioClip* tapSound;
    TE::AudioClip* touchEndSound;

private:
    void Subscribe(bool add);
};

void RegisterUISoundItem(Tarnix::Image* game);
} // namespace Pennaro
