#pragma once
// CapsuleInput: the player's input as moves of the falling capsule, through the capsule control
// found on its own object. Two sources at once: the input manager's five capsule buttons, polled
// every frame (a held button acts at once and then every repeatDelay; any release lets the next
// held one act in that frame; left beats right, counter-clockwise beats clockwise; sideways, down
// and rotation may all act in one frame), and the on-screen buttons' press and release events,
// each press moving once and a held one repeating through a coroutine started by name. Moves by
// buttons are silent; on-screen presses sound. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class IEnumerator;
} // namespace Tarnix

namespace Game
{
class CapsuleInput : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CapsuleInput, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    void Update();

    void LeftPress();
    void LeftRelease();
    void RightPress();
    void RightRelease();
    void DownPress();
    void DownRelease();
    void RotatePress();

    // The repeat coroutines (every 0.2, 0.2 and 0.1 s, the first one interval after the press).
    Tarnix::IEnumerator* LeftRepeat();
    Tarnix::IEnumerator* RightRepeat();
    Tarnix::IEnumerator* DownRepeat();

    // The control's operations, dispatched on its class; nothing without a control.
    void Rotate(int32_t direction);
    void MoveSideways(int32_t dx);
    void MoveDown(int32_t dy);

    float repeatDelay;
    float repeatTimer;
    Tarnix::Object* control; // an ICapsuleControl
    bool leftHeld;
    bool rightHeld;
    bool downHeld;
};

void RegisterCapsuleInput(Tarnix::Image* game);
} // namespace Game
