#pragma once
// The records a graph evaluation hands down its traversal: one FrameData per output evaluation
// (shared and rewritten down the tree), one TraversalContext per visited playable, and the
// ScriptFrameData that script callbacks receive.

#include "Runtime/Director/Core/PlayableHandle.h"

#include <cstdint>

class Playable;
class PlayableOutput;

enum EvaluationType : int32_t
{
    kEvaluationStage = 0,
    kEvaluationGraphStart = 1,
    kEvaluationGraphStop = 2,
    kEvaluationManual = 3,
    kEvaluationGraphDestroy = 4
};

enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
    kPlayStateDelayed = 2
};

struct FrameData
{
    uint64_t frameId;
    double deltaTime;       // seconds
    uint64_t dspClock;      // samples
    int32_t sampleRate;
    ScriptingObjectPtr userData;
    float effectiveWeight;
    float weight;
    double effectiveParentDelay;
    float effectiveParentSpeed;
    int32_t parentPlayState;
    float effectiveSpeed;
    int32_t effectivePlayState;
    int32_t evaluationType;
    int32_t threaded;
    PlayableOutput* output;
};

struct TraversalContext
{
    FrameData* frame;
    Playable* playable;
    Playable* parent;
    // At the root the output's position in its graph's list, below it the input's source port.
    int32_t port;
    double deltaTime;
    float inputWeight;
    bool changed;
};

// Flags of ScriptFrameData.
enum ScriptFrameFlags : int32_t
{
    kScriptFrameManual = 0x1,
    kScriptFrameSeek = 0x2,
    kScriptFrameLooped = 0x4,
    kScriptFrameHeld = 0x8,
    kScriptFrameDelayed = 0x10,
    kScriptFramePlaying = 0x20
};

// Laid out as the script side's frame record.
struct ScriptFrameData
{
    uint64_t frameId;
    double deltaTime;
    float weight;
    float effectiveWeight;
    double effectiveParentDelay;
    float effectiveParentSpeed;
    float effectiveSpeed;
    int32_t flags;
    PlayableHandle output;
};
