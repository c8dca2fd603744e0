#pragma once
// Two development aids. FpsCounter shows the frame rate averaged over a window of `interval`
// seconds of game time in a sprite-kit text mesh, green from 30, yellow from 10, red below: each
// frame adds time scale / delta time, the real rate of that frame, so a slowed game still shows
// the real rate. A frame of no time (a paused game) adds nothing. LogGate passes messages to the
// engine log while `enabled`. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
class pnroTextMesh;
}

namespace Game
{
class FpsCounter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(FpsCounter, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    // Switches itself off (one log line) without a live display.
    void Start();
    void Update();

    Pennaro::pnroTextMesh* display;
    float interval;
    float accumulated;
    int32_t frames;
    float timeLeft;
};

class LogGate : public Tarnix::Object
{
    TARNIX_CLASS(LogGate, Tarnix::Object)
public:
    static void Log(Tarnix::Object* message);
    static void LogWarning(Tarnix::Object* message);
    static void LogError(Tarnix::Object* message);

    static inline bool enabled = true;
};

void RegisterFpsCounter(Tarnix::Image* game);
} // namespace Game
