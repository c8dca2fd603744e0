#pragma once
// pnroFontData: a bitmap font asset (a component on an object of its own): glyph records by
// character code (a table, or a map for sparse sets), kerning pairs, line height, texture layout
// flags and the material that draws it. A font with platform variants only names them; the font
// actually drawn is loaded by key through pnroSystem and cached. pnroFont is the authoring source
// asset, of which only the stored-data upgrade runs in the player. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/sprites/RenderAssetTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
template<class T>
class List;
template<class K, class V>
class Dictionary;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroCollectionSize;
class pnroSpriteCollectionData;

// One glyph: its quad relative to the pen (cornerA's y the upper edge, cornerB's the lower), its
// texture corners, and its advance. The deserialiser fills it; nothing is initialised.
class pnroGlyph : public Tarnix::Object
{
    TARNIX_CLASS(pnroGlyph, Tarnix::Object)
public:
    TE::Vector3 cornerA;
    TE::Vector3 cornerB;
    TE::Vector3 texA;
    TE::Vector3 texB;
    bool turned;
    Tarnix::ArrayOf<TE::Vector2>* gradientCoords;
    float stepX;
    int32_t channelIndex;
};

class pnroKerningPair : public Tarnix::Object
{
    TARNIX_CLASS(pnroKerningPair, Tarnix::Object)
public:
    int32_t leftCode;
    int32_t rightCode;
    float adjust;
};

using GlyphMap = Tarnix::Dictionary<int32_t, pnroGlyph*>;

class pnroFontData : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroFontData, TE::MonoBehaviour)
public:
    void Ctor();

    // The font to draw with, its material prepared: this one, or the current platform's variant
    // (cached until its material goes). A variant key that loads no font raises a null reference.
    pnroFontData* GetEffective();
    // liveMaterial: the stored material, the source collection's live one for it, or a private copy.
    void PrepareMaterial();
    void DropLiveState();
    // Once, for fonts that use the map: glyphKeys[i] -> glyphValues[i]. Stored data may repeat a
    // code or lack values: the first of a code is kept, keys without a value are ignored, and
    // one error names the font.
    void BuildGlyphMap();
    // Stores the map as the parallel key and value lists (the map's order); glyphMap is unchanged.
    void SetGlyphMap(GlyphMap* map);
    void OnDestroy();

    int32_t fontVersion;
    float lineStep;
    Tarnix::ArrayOf<pnroGlyph*>* glyphTable;
    Tarnix::List<int32_t>* glyphKeys;
    Tarnix::List<pnroGlyph*>* glyphValues;
    Tarnix::ArrayOf<Tarnix::String*>* variantNames;
    Tarnix::ArrayOf<Tarnix::String*>* variantKeys;
    pnroFontData* effectiveFont;
    bool hasVariants;
    bool authoringFlag;
    bool ownMaterialCopy;
    bool channelPacked;
    bool colorsPremultiplied;
    pnroSpriteCollectionData* materialSource;
    GlyphMap* glyphMap;
    bool useGlyphMap;
    Tarnix::ArrayOf<pnroKerningPair*>* kerningPairs;
    TE::Object* authoringSource;
    Material* fontMaterial;
    Material* liveMaterial;
    TE::Object* authoringTexture;
    bool hasGradients;
    int32_t gradientCount;
    TE::Vector2 texelScale;
    float pixelFitA;
    float pixelFitB;

private:
    Tarnix::String* VariantKey();
};

// The font's authoring source; only its stored-data upgrade runs in the player.
class pnroFont : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroFont, TE::MonoBehaviour)
public:
    void Ctor();
    static void Cctor();

    // Once per older version: version 0 takes its size from the older sizing fields.
    void MigrateLegacyData();

    bool legacyPixelDensity;
    int32_t legacyHeight;
    float legacyOrthoSize;
    pnroCollectionSize* sizeSetting;
    int32_t integerSetting;
    int32_t dataVersion;

    static inline int32_t currentVersion = 0;
};

void RegisterFontData(Tarnix::Image* game);
} // namespace Pennaro
