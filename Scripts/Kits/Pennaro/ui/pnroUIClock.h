#pragma once
// pnroUIClock: the UI's frame time, which goes on while the game's time scale is 0 (real time,
// at most 1/15 s a frame) and otherwise is the engine frame time without the scale. Ticked once a
// frame by the shared UI manager. Class-wide, main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
// The longest UI frame while the game is paused.
inline constexpr float kPausedFrameCap = 0.06666667f;

class pnroUIClock : public Tarnix::Object
{
    TARNIX_CLASS(pnroUIClock, Tarnix::Object)
public:
    static float FrameSeconds();
    static void Begin();
    static void Tick();

    static inline double lastRealTime = 0.0;
    static inline float frameSeconds = 1.0f / 60.0f;
};

void RegisterUIClock(Tarnix::Image* game);
} // namespace Pennaro
