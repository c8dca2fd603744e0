#pragma once
// AudioPlayableTraversal: the depth-first walk over the playables that feed an audio output.
// Each visited node gets a frame copied from its parent's, carrying the weights along the links,
// the nearest audio playable above and whether every link on the way plays. The visitor's
// functions are called only for audio playables; other playables are walked through.

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>

class Playable;
class AudioPlayable;

struct AudioPlayableTraversal
{
    AudioKit::System* soundSystem = nullptr;
    Playable* playable = nullptr;
    AudioPlayable* audioAncestor = nullptr; // null at the root
    int32_t port = -1;                      // -1: every input, else the one input followed
    float weight = 1.0f;                    // accumulated since the nearest audio ancestor
    float chainWeight = 1.0f;               // accumulated along single-input links
    bool mixed = false;                     // a playable above has more than one input
    bool playing = true;                    // every input link on the way plays
    bool playingTree = true;                // the same (the walk keeps both copies)

    struct Visitor
    {
        void (*preVisit)(void* userData, const AudioPlayableTraversal& frame) = nullptr;
        void (*postVisit)(void* userData, const AudioPlayableTraversal& frame) = nullptr;
        void* userData = nullptr;
    };

    // The walk from frame (its playable may be null: nothing then).
    static void Walk(const Visitor& visitor, const AudioPlayableTraversal& frame);
};
