#pragma once
// The animation field's one clip (tools/frame-cpu --field animation): a 2 s loop, its keys half
// a second apart and straight lines between them, of the local position (a 16-unit square
// walked round from the rest), z rotation (a full turn), scale (1, 2, 1, 2, 1) and the sprite
// renderer's colour. Kept as a table so the Godot peer (bench/godot-animation-field) and the
// tool's capture check can hold the same keys.

#include "Tools/DataBuilder/AnimationClipWriter.h"

namespace AnimationField
{
    constexpr float kLength = 2.0f;
    constexpr int kKeys = 5;
    struct Pose
    {
        float x, y, degrees, scale, r, g, b, a;
    };
    // The pose at each key, 0.5 s apart; the last is the first, so the loop closes.
    extern const Pose kPoses[kKeys];
}

// The legacy, looping clip of the poses, linear between keys.
AnimationClipDef AnimationFieldClipDef();
