#pragma once
// What both atlas classes do with their sprite records the same way: the name index and the
// look-up through it, the name lists and the keyword search, the sort by name, and the
// premultiplied-alpha test of a material's shader. Main thread.
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"

namespace Oxbel::AtlasSprites
{
using SpriteIndex = Tarnix::Dictionary<Tarnix::String*, int32_t>;

// A new empty list of names.
NameList* NewNameList();
// The index cleared, then each named record's position in list order (a later name wins).
void RebuildIndex(SpriteList* sprites, SpriteIndex* index);
// The record of that name: through the index (rebuilt when its count is not the list's, or its
// position is stale), else the first record of exactly that name, which rebuilds the index.
// None for an empty or missing name, a missing or empty list.
UISpriteData* Find(SpriteList* sprites, SpriteIndex* index, Tarnix::String* name);
// The non-empty names in list order.
NameList* Names(SpriteList* sprites);
// The first name equal to the match ignoring case alone; else every name holding all of the
// match's space-separated keywords, ignoring case. An empty or missing match: every name.
NameList* Matching(SpriteList* sprites, Tarnix::String* match);
// By name, ordinally after invariant lower-casing (none first); stable.
void SortByName(SpriteList* sprites);
// A pixel size held to 0.25..4 (NaN, in no range, to the smallest).
float HeldPixelSize(float value);
// The material's shader's name holds the premultiplied-alpha marker.
bool IsPremultiplied(TE::Material* material);
} // namespace Oxbel::AtlasSprites
