#pragma once
// UIAtlasAsset: an atlas stored as an engine asset (a script-data object the engine loads with
// its fields): the material that draws the page, the page's sprite records, their pixel scale and
// an optional replacement atlas to which every atlas operation forwards, so that users keep
// their reference while another atlas serves them. A change makes every sprite and font that
// draws from it, directly or through replacements, rebuild. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/assets/AtlasSprites.h"

namespace Oxbel
{
class UIAtlasAsset : public TE::ScriptableObject
{
    TARNIX_CLASS(UIAtlasAsset, TE::ScriptableObject)
public:
    void Ctor();

    // The atlas operations (IOxbelAtlas), forwarded to a live replacement but for the
    // replacement itself and References.
    TE::Material* GetSpriteMaterial();
    // A first material sets no change in motion; a second one makes the users rebuild twice.
    void SetSpriteMaterial(TE::Material* value);
    SpriteList* GetSpriteList();
    void SetSpriteList(SpriteList* value);
    TE::Texture* GetTexture();
    float GetPixelSize();
    // Held to 0.25..4.
    void SetPixelSize(float value);
    bool GetPremultipliedAlpha();
    // The stored replacement while it lives and is an atlas.
    TE::Object* GetReplacement();
    // Itself counts as none; an atlas replaced by this one loses that first (no two-atlas loop).
    void SetReplacement(TE::Object* value);
    UISpriteData* GetSprite(Tarnix::String* name);
    NameList* GetListOfSprites();
    NameList* GetListOfSprites(Tarnix::String* match);
    bool References(TE::Object* atlas);
    void MarkAsChanged();

    void RebuildSpriteIndex();
    void SortAlphabetically();

    TE::Material* material;
    SpriteList* sprites;
    float pixelSize;
    TE::Object* replacementObject;
    int32_t pmaState;
    AtlasSprites::SpriteIndex* spriteIndex;

private:
    AtlasRef Replacement();
};

void RegisterUIAtlasAsset(Tarnix::Image* game);
} // namespace Oxbel
