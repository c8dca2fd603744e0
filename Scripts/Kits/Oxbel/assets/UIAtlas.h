#pragma once
// UIAtlas: the atlas as a scene component, the older form kept for scenes and prefabs that hold
// one. It answers the atlas operations as the atlas asset does (a replacement it forwards to, the
// sprite records through a name index, the premultiplied-alpha answer by the shader's name) and
// converts its old-format entries (LegacySprite: outer and inner rectangles in page pixels or
// texture coordinates, paddings as fractions) into sprite records the first time it needs
// sprites. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Kits/Oxbel/assets/AtlasMethods.h"

namespace Oxbel
{
enum class AtlasCoordinates : int32_t
{
    Pixels = 0,
    TextureCoordinates = 1,
};
TARNIX_ENUM(AtlasCoordinates)

class LegacySprite : public Tarnix::Object
{
    TARNIX_CLASS(LegacySprite, Tarnix::Object)
public:
    void Ctor();
    static LegacySprite* New();
    bool GetHasPadding() { return paddingLeft != 0.0f || paddingRight != 0.0f || paddingTop != 0.0f || paddingBottom != 0.0f; }

    Tarnix::String* name;
    TE::Rect outer;
    TE::Rect inner;
    float paddingLeft;
    float paddingRight;
    float paddingTop;
    float paddingBottom;
};
using LegacySpriteList = Tarnix::List<LegacySprite*>;

class UIAtlas : public AtlasMethods<UIAtlas, TE::MonoBehaviour>
{
    TARNIX_CLASS(UIAtlas, TE::MonoBehaviour)
public:
    using Coordinates = AtlasCoordinates;
    void Ctor();

    void MarkSpriteListAsChanged();
    // The old entries as records, once: false when there are records already, no old entries or
    // no material (a replacement that is a component upgrades instead).
    bool Upgrade();
    // The sprite list, the look-up and the name lists convert the old entries first while there
    // are no records.
    void LoadSprites();
    TE::Object*& StoredReplacement() { return replacement; }
    AtlasSprites::SpriteIndex* NameIndex() { return spriteIndices; }

    TE::Material* material;
    SpriteList* sprites;
    float pixelSize;
    TE::Object* replacement;
    int32_t coordinates;
    LegacySpriteList* legacySprites;
    int32_t pmaState;
    AtlasSprites::SpriteIndex* spriteIndices;

private:
    bool HasNoSprites() { return sprites == nullptr || sprites->Count() == 0; }
};

void RegisterUIAtlas(Tarnix::Image* game);
} // namespace Oxbel
