#pragma once
// Game.WebFetch: the player run's check of the legacy request object through the player
// (Tools/SceneDemo's web-fetch run against a loopback HTTP server). Only test data carries it.
// Start reads `fileUrl` at once (a local file is waited for) and starts the fetch coroutine,
// which yields a WWW of `imageUrl`, then of `textUrl`, then of `failingUrl`, and reports what
// each gave once it resumed; then it quits the player. After `giveUpSeconds` without an end it
// logs an error and quits. Lines go to standard output, flushed, each with the frame it was
// written in:
//   "WebFetch: file text '<text>' in frame <f>, started in frame <f>"
//   "WebFetch: image requested in frame <f>, error before done <null|text>"
//   "WebFetch: image resumed in frame <f>, done seen in frame <f>: <w>x<h> format <format> <hex>"
//     (the hex is the top mip level's bytes)
//   "WebFetch: text resumed in frame <f>: '<text>'"
//   "WebFetch: failing resumed in frame <f>: error '<error>' text '<text>' texture <w>x<h>"
// Waiting frames sleep a little, since a headless run ticks back to back while the network runs
// on the wall clock. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"

namespace TrelmEngine
{
class WWW;
}

namespace Game
{
class WebFetch : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(WebFetch, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void Update();

    Tarnix::String* imageUrl;
    Tarnix::String* textUrl;
    Tarnix::String* failingUrl;
    Tarnix::String* fileUrl;
    float giveUpSeconds;
    // The request the coroutine waits on, and the first frame whose Update saw it done.
    TrelmEngine::WWW* m_Waiting;
    int32_t m_DoneSeenFrame;
    double m_StartedAt; // steady-clock seconds
    bool m_Done;
};

// The coroutine of WebFetch.Start: one state per request.
class WebFetchRoutine : public TaskRoutine
{
    TARNIX_CLASS(WebFetchRoutine, TaskRoutine)
public:
    static WebFetchRoutine* New(WebFetch* owner);
    bool MoveNext();

    WebFetch* owner;
};

void RegisterWebFetch(Tarnix::Image* game);
} // namespace Game
