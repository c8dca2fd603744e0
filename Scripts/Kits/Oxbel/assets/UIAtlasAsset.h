#pragma once
// UIAtlasAsset: an atlas stored as an engine asset (a script-data object the engine loads with
// its fields): the material that draws the page, the page's sprite records, their pixel scale and
// an optional replacement atlas to which every atlas operation forwards, so that users keep
// their reference while another atlas serves them (AtlasMethods.h). A change makes every sprite
// and font that draws from it, directly or through replacements, rebuild. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/assets/AtlasMethods.h"

namespace Oxbel
{
class UIAtlasAsset : public AtlasMethods<UIAtlasAsset, TE::ScriptableObject>
{
    TARNIX_CLASS(UIAtlasAsset, TE::ScriptableObject)
public:
    void Ctor();

    void RebuildSpriteIndex();
    TE::Object*& StoredReplacement() { return replacementObject; }
    AtlasSprites::SpriteIndex* NameIndex() { return spriteIndex; }

    TE::Material* material;
    SpriteList* sprites;
    float pixelSize;
    TE::Object* replacementObject;
    int32_t pmaState;
    AtlasSprites::SpriteIndex* spriteIndex;
};

void RegisterUIAtlasAsset(Tarnix::Image* game);
} // namespace Oxbel
