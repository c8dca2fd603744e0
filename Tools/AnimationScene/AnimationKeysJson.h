#pragma once
// An animation scene's keys file: its view, its sprites and every key of their clips as JSON,
// which the reference check (tools/animation-reference.py) computes its expected values from.
// Numbers "%.9g"; an infinite slope (a stepped key) is written Infinity, as Python's JSON reads it.

#include "Tools/AnimationScene/LegacyClips.h"

#include <string>
#include <vector>

struct AnimationKeysView
{
    // The captured frames and the screen.
    int frames, width, height;
    float pixelsPerUnit;
    // The camera's clear and the texel of a dark left quarter, 0-255.
    int background[4];
    int darkTexel[3];
    float spriteSize;
};

std::string AnimationKeysJson(const AnimationKeysView& view, const std::vector<LegacySprite>& sprites, const std::vector<AnimationClipDef>& clips);

// What other scenes' keys files are made of: a number, a quoted text, and the clips as a
// JSON list (name, wrap mode, loop flag, curves with their keys).
std::string KeysNumber(float value);
std::string KeysQuoted(const std::string& text);
std::string AnimationClipsJson(const std::vector<AnimationClipDef>& clips);
