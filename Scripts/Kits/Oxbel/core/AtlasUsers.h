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
// Through every filled row: a change in table order; a replacement in the order sprites, font
// components, font assets, labels.
void RefreshAtlasUsers(TrelmEngine::Object* atlas);
void ReplaceAtlasUsers(TrelmEngine::Object* before, TrelmEngine::Object* after);

// The labels of a font that changed take it afresh (their font set to none and back), filled by
// the label; until then no label exists.
struct FontLabelLink
{
    void (*refreshLabels)(TrelmEngine::Object* font) = nullptr;
};
FontLabelLink& GetFontLabelLink();
void RefreshFontLabels(TrelmEngine::Object* font);
} // namespace Oxbel
