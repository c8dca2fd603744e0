#pragma once
// The atlas-user table, one of the kit's links: a row per class that draws from an atlas, in the
// order an atlas's change reaches them (sprites, font assets, font components, labels). Each
// class fills its row when RegisterOxbelScripts registers it; an empty row has no users.
//
//   refresh (atlas)          every user whose atlas is related to this one takes its atlas
//                            afresh (set to none and back), so it drops what it cached;
//   replace (before, after)  every user of exactly `before` draws from `after` instead.
// Main thread.
namespace TrelmEngine
{
class Object;
}

namespace Oxbel
{
enum class AtlasUser
{
    Sprites,
    FontAssets,
    FontComponents,
    Labels,
    Count,
};

struct AtlasUserRow
{
    void (*refresh)(TrelmEngine::Object* atlas) = nullptr;
    void (*replace)(TrelmEngine::Object* before, TrelmEngine::Object* after) = nullptr;
};

AtlasUserRow& GetAtlasUserRow(AtlasUser user);
// Through every filled row, in table order.
void RefreshAtlasUsers(TrelmEngine::Object* atlas);
void ReplaceAtlasUsers(TrelmEngine::Object* before, TrelmEngine::Object* after);
} // namespace Oxbel
