#pragma once
// The legacy-clips scene's data: its three sprites and their clips' keys, one table each, so the
// scene's writer and the keys file the reference check reads come from the same rows.

#include "Tools/DataBuilder/AnimationClipWriter.h"

#include <string>
#include <vector>

struct LegacySprite
{
    const char* name;
    float x, y;
    // The texture's left quarter dark (else all white), so a flip shows.
    bool darkLeftQuarter;
    // Its clips, the first the default; null past the last.
    const char* clips[2];
    // The clip its probe queues (PlayMode 1) in frame queueFrame; null for none.
    const char* queuedClip;
    int queueFrame;
};

const std::vector<LegacySprite>& LegacySprites();
// Every clip the sprites name, legacy, with its wrap mode and keys.
std::vector<AnimationClipDef> LegacyClipDefs();
// The clip of that name among defs, or null.
const AnimationClipDef* FindLegacyClip(const std::vector<AnimationClipDef>& defs, const std::string& name);
