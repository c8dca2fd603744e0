#pragma once
// The authoring side of a sprite collection as stored data: the plain records the source
// collection (pnroSpriteCollection) holds, one per source sprite, region, font, platform, texture
// cut, shape and outline island. The run time only loads, copies and compares them; the numbered
// settings and flags are the authoring tools' own. Strings compare ordinally, engine objects by
// engine equality (a destroyed one is none), vectors by the engine's tolerance. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class Object;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroAttachPointEntry;

// One collider outline: a closed loop or an open chain of points.
class pnroColliderIsland : public Tarnix::Object
{
    TARNIX_CLASS(pnroColliderIsland, Tarnix::Object)
public:
    // Closed, no points.
    void Ctor();
    // Closed: more than 2 points; open: more than 1. No point list raises NullReferenceException.
    bool IsUsable();
    void CopyIslandFrom(pnroColliderIsland* source);
    bool SameIsland(pnroColliderIsland* other);

    bool islandClosed;
    Tarnix::ArrayOf<TE::Vector2>* islandPoints;
};

class pnroSourceRegionRecord : public Tarnix::Object
{
    TARNIX_CLASS(pnroSourceRegionRecord, Tarnix::Object)
public:
    void Ctor();
    void CopyRegionFrom(pnroSourceRegionRecord* source);
    bool SameRegion(pnroSourceRegionRecord* other);

    Tarnix::String* regionName;
    int32_t regionKind;
    TE::Vector2 regionA;
    TE::Vector2 regionB;
    int32_t regionTag;
};

class pnroSpriteSourceRecord : public Tarnix::Object
{
    TARNIX_CLASS(pnroSpriteSourceRecord, Tarnix::Object)
public:
    void Ctor();
    static pnroSpriteSourceRecord* New();
    // Every field; the region records, both island lists and the attach points as new copies of
    // each element (a missing island list becomes an empty one).
    void CopySourceFrom(pnroSpriteSourceRecord* source);
    void ClearSource();
    // Every field but flag1; an island list that is missing equals an empty one. A missing region
    // or attach point list raises NullReferenceException.
    bool SameSource(pnroSpriteSourceRecord* other);

    Tarnix::String* sourceName;
    bool flag1;
    bool flag2;
    TE::Vector3 sourceScale;
    TE::Object* sourceTexture;
    int32_t setting1;
    int32_t sourceAnchor;
    float anchorX;
    float anchorY;
    TE::Object* secondAsset;
    bool flag3;
    bool flag4;
    Tarnix::ArrayOf<pnroColliderIsland*>* islandsA;
    bool flag5;
    int32_t setting2;
    int32_t setting3;
    int32_t setting4;
    int32_t setting5;
    int32_t setting6;
    int32_t setting7;
    bool flag6;
    bool flag7;
    int32_t setting8;
    int32_t setting9;
    int32_t setting10;
    bool flag8;
    float setting11;
    float setting12;
    float setting13;
    float setting14;
    float setting15;
    float setting16;
    Tarnix::ArrayOf<pnroSourceRegionRecord*>* regionRecords;
    TE::Vector2 vector1;
    TE::Vector2 vector2;
    Tarnix::ArrayOf<pnroColliderIsland*>* islandsB;
    int32_t setting17;
    bool flag9;
    bool flag10;
    int32_t setting18;
    Tarnix::ArrayOf<pnroAttachPointEntry*>* sourceAttachPoints;
};

class pnroNamedAssetRef : public Tarnix::Object
{
    TARNIX_CLASS(pnroNamedAssetRef, Tarnix::Object)
public:
    void Ctor();
    void CopyRefFrom(pnroNamedAssetRef* source);
    bool SameRef(pnroNamedAssetRef* other);

    Tarnix::String* refName;
    TE::Object* refAsset;
    int32_t refIndex;
};

// The fixed texts of a font record's display name.
inline constexpr char kFontSourcePlaceholder[] = "(no font)";
inline constexpr char kFontSourceNotBuilt[] = " (not built)";

class pnroFontSourceRecord : public Tarnix::Object
{
    TARNIX_CLASS(pnroFontSourceRecord, Tarnix::Object)
public:
    void Ctor();
    void CopyFontFrom(pnroFontSourceRecord* source);
    // The placeholder without a description or texture; else the description's name, marked
    // when the font data is not built.
    Tarnix::String* DisplayName();
    // Active, with all four assets.
    bool IsInUse();

    bool fontActive;
    TE::Object* fontDescription;
    TE::Object* fontTexture;
    bool fontFlag1;
    bool fontFlag2;
    float fontNumber1;
    TE::Object* builtFontData;
    TE::Object* builtFont;
    float fontNumber2;
    int64_t fontSetting1;
    int32_t fontSetting2;
};

class pnroPlatformSourceRecord : public Tarnix::Object
{
    TARNIX_CLASS(pnroPlatformSourceRecord, Tarnix::Object)
public:
    void Ctor();
    // A label and a live collection.
    bool IsUsable();
    void CopyPlatformFrom(pnroPlatformSourceRecord* source);

    Tarnix::String* platformLabel;
    TE::Object* platformCollection;
};

class pnroSourceDefaults : public Tarnix::Object
{
    TARNIX_CLASS(pnroSourceDefaults, Tarnix::Object)
public:
    // Scale (1, 1, 1), anchor Centre.
    void Ctor();

    int32_t setting1;
    TE::Vector3 defaultScale;
    int32_t defaultAnchor;
};

// The text of a texture cut without a texture.
inline constexpr char kTextureCutWithoutTexture[] = "(no texture)";

class pnroTextureSourceRecord : public Tarnix::Object
{
    TARNIX_CLASS(pnroTextureSourceRecord, Tarnix::Object)
public:
    void Ctor();
    // Every field but the byte flag.
    void CopyCutFrom(pnroTextureSourceRecord* other);
    bool SameCut(pnroTextureSourceRecord* other);
    Tarnix::String* CutName();

    TE::Object* cutTexture;
    int32_t cutSetting1;
    int32_t cutSetting2;
    int32_t cutSetting3;
    int32_t cutSetting4;
    int32_t cutSetting5;
    TE::Vector3 cutScale;
    // Neither copied nor compared.
    uint8_t cutByteFlag;
    bool cutFlag;
    int32_t cutSetting6;
    int32_t cutSetting7;
    int32_t cutSetting8;
    int32_t cutSetting9;
    int32_t cutSetting10;
    int32_t cutSetting11;
    int32_t cutSetting12;
    int32_t cutSetting13;
    int32_t cutSetting14;
};

class pnroShapeRecord : public Tarnix::Object
{
    TARNIX_CLASS(pnroShapeRecord, Tarnix::Object)
public:
    void Ctor();
    static pnroShapeRecord* New(int32_t kind, float number1, float number2, float number3, float number4);
    // shapePoints[0] for kind 0, else zero; an empty list raises IndexOutOfRangeException.
    TE::Vector3 FirstPoint();
    // shapeValues[0] for kind 1, else 0.
    float FirstValue();

    int32_t shapeKind;
    float shapeNumber1;
    float shapeNumber2;
    float shapeNumber3;
    float shapeNumber4;
    Tarnix::String* shapeName;
    Tarnix::ArrayOf<TE::Vector3>* shapePoints;
    Tarnix::ArrayOf<float>* shapeValues;
};

void RegisterSpriteSourceRecords(Tarnix::Image* game);
} // namespace Pennaro
