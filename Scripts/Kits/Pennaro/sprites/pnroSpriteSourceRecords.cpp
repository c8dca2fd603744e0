/*
 * Implements the records that describe where a sprite, font, platform entry or texture cut comes
 * from, with their defaults, copying and comparison. Most of them follow one pattern: Ctor fills
 * in defaults, a Copy...From method overwrites an existing record from another, and a Same...
 * method compares two. pnroSpriteSourceRecord is the largest: it copies its lists of islands,
 * regions and attach points element by element, while textures and other assets stay shared by
 * reference. The helpers in SourceRecordParts carry the common rules for null, destroyed assets
 * and reference writes. RegisterSpriteSourceRecords describes the types to Tarnix by name.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteSourceRecords.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroPin.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

namespace Pennaro
{
using Tarnix::ArrayOf;
using Tarnix::Collector;
using Tarnix::String;

namespace SourceRecordParts
{
// Turns a pointer into a reference and raises the null reference error when it is null. Callers
// apply it to the first use of a parameter, so the plain source-> and other-> accesses after it
// need no check of their own.
template<class T>
T& Required(T* value)
{
    if (value == nullptr)
        RaiseNullReference();
    return *value;
}

// Engine equality: a destroyed object is none.
bool SameAsset(TE::Object* a, TE::Object* b)
{
    // Both sides are reduced to a live pointer or null before the comparison, so a destroyed
    // texture equals an unset one, and two different destroyed textures equal each other. Two live
    // assets match only if they are the same object.
    return (IsLive(a) ? a : nullptr) == (IsLive(b) ? b : nullptr);
}

// Copies element by element with plain assignment, which suits value types such as the Vector2
// points of an island. Lists of object references go through CopyRecords instead, which stores
// each element through the collector.
template<class T>
ArrayOf<T>* CopyValues(ArrayOf<T>* source)
{
    ArrayOf<T>* copy = ArrayOf<T>::New(int32_t(source->GetLength()));
    for (int32_t i = 0; i < int32_t(source->GetLength()); ++i)
        (*copy)[i] = (*source)[i];
    return copy;
}

// A new list of new elements, each copied by copyInto (a missing element stays missing).
template<class T, class CopyInto>
ArrayOf<T*>* CopyRecords(ArrayOf<T*>* source, CopyInto copyInto)
{
    // A missing source list counts as length 0 here, so the result is a new empty list and never
    // null. Callers that must reject a missing list wrap it in Required first.
    const int32_t count = LengthOf(source);
    ArrayOf<T*>* copy = ArrayOf<T*>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Skipping keeps positions: with three elements of which the second is missing, the copy
        // also has length 3, and slots 0 and 2 are filled.
        T* element = (*source)[i];
        if (element == nullptr)
            continue;
        // NewObject and Ctor are two separate steps. The defaults must be in place before copyInto
        // runs, because it overwrites only the fields it knows about.
        T* made = static_cast<T*>(T::StaticClass()->NewObject());
        made->Ctor();
        (made->*copyInto)(element);
        // The slot is filled only after copyInto has succeeded, so an element that raises halfway
        // never enters the list.
        Collector::StoreReference(&(*copy)[i], made);
    }
    return copy;
}

// Count, then element by element; a missing element is an error.
template<class T, class Same>
bool SameRecords(ArrayOf<T*>& a, ArrayOf<T*>& b, Same same)
{
    // Lengths come first, so lists of 2 and 3 elements are simply different, and a missing element
    // in either of them raises nothing.
    if (a.GetLength() != b.GetLength())
        return false;
    // Elements are compared by position, so the same records in another order do not match. Two
    // missing elements at the same index are not a match either: Required raises on the one from
    // a.
    for (int32_t i = 0; i < int32_t(a.GetLength()); ++i)
        if (!(Required(a[i]).*same)(b[i]))
            return false;
    return true;
}

// A missing island list is an empty one: a copy of a record without one holds an empty list.
bool SameIslands(ArrayOf<pnroColliderIsland*>* a, ArrayOf<pnroColliderIsland*>* b)
{
    if (LengthOf(a) != LengthOf(b))
        return false;
    // The zero test also guards the dereference. Either pointer may be null when the length is 0;
    // past this test both lengths are equal and above 0, so both lists exist.
    return LengthOf(a) == 0 || SameRecords(*a, *b, &pnroColliderIsland::SameIsland);
}

// Reference fields are written through the collector, while numbers, flags and vectors are
// assigned directly. T is deduced from both arguments, so the value must have exactly the field's
// pointer type; a bare nullptr does not compile here.
template<class T>
void Store(T*& field, T* value)
{
    Collector::StoreReference(&field, value);
}
} // namespace SourceRecordParts

namespace SR = SourceRecordParts;

// --- islands ------------------------------------------------------------------------------------

void pnroColliderIsland::Ctor()
{
    // Only the flag gets a default. No points list is created, and IsUsable, CopyIslandFrom and
    // SameIsland all raise while it is missing, so the points must be stored before any of them is
    // called.
    islandClosed = true;
}

bool pnroColliderIsland::IsUsable()
{
    const int32_t count = int32_t(SR::Required(islandPoints).GetLength());
    // A closed island needs at least 3 points and an open one at least 2. With exactly 2 points,
    // the island is usable when open and not when closed.
    return islandClosed ? count > 2 : count > 1;
}

// The points go into a new array, so later edits to one island do not reach the other. The flag is
// taken before the points list is checked: a source without points raises with islandClosed
// already changed. CopyRecords is unaffected, as it calls this on an element not yet in any list.
void pnroColliderIsland::CopyIslandFrom(pnroColliderIsland* source)
{
    islandClosed = SR::Required(source).islandClosed;
    SR::Store(islandPoints, SR::CopyValues(&SR::Required(source->islandPoints)));
}

// Compares the flag, then the point count, then the points in order. The same closed outline
// stored from another starting point, such as B, C, A against A, B, C, counts as different.
bool pnroColliderIsland::SameIsland(pnroColliderIsland* other)
{
    if (islandClosed != SR::Required(other).islandClosed)
        return false;
    ArrayOf<TE::Vector2>& mine = SR::Required(islandPoints);
    ArrayOf<TE::Vector2>& theirs = SR::Required(other->islandPoints);
    if (mine.GetLength() != theirs.GetLength())
        return false;
    for (int32_t i = 0; i < int32_t(mine.GetLength()); ++i)
        if (!(mine[i] == theirs[i]))
            return false;
    return true;
}

// --- regions ------------------------------------------------------------------------------------

void pnroSourceRegionRecord::Ctor()
{
    SR::Store(regionName, String::Empty());
}

// The name is shared by reference, not duplicated. The null check sits in the first statement, so
// a null source raises before any field has changed.
void pnroSourceRegionRecord::CopyRegionFrom(pnroSourceRegionRecord* source)
{
    SR::Store(regionName, SR::Required(source).regionName);
    regionKind = source->regionKind;
    regionA = source->regionA;
    regionB = source->regionB;
    regionTag = source->regionTag;
}

// The first operand checks other for null, and && evaluates left to right, so it has to stay in
// front of the operands that use other-> directly.
bool pnroSourceRegionRecord::SameRegion(pnroSourceRegionRecord* other)
{
    return SameText(regionName, SR::Required(other).regionName) && regionKind == other->regionKind && regionA == other->regionA &&
           regionB == other->regionB && regionTag == other->regionTag;
}

// --- source sprites -----------------------------------------------------------------------------

void pnroSpriteSourceRecord::Ctor()
{
    SR::Store(sourceName, String::Empty());
    sourceScale = {1.0f, 1.0f, 1.0f};
    sourceAnchor = int32_t(pnroPin::Centre);
    // Only islandsA gets a list here. islandsB may stay missing, because copying and comparing
    // both read a missing island list as an empty one.
    SR::Store(islandsA, ArrayOf<pnroColliderIsland*>::New(0));
    setting2 = 64;
    setting3 = 64;
    // regionRecords and sourceAttachPoints must exist, even when empty: CopySourceFrom and
    // SameSource raise on a missing one.
    SR::Store(regionRecords, ArrayOf<pnroSourceRegionRecord*>::New(0));
    setting17 = 1;
    SR::Store(sourceAttachPoints, ArrayOf<pnroAttachPointEntry*>::New(0));
}

// Allocates and then runs Ctor, so the result already holds the lists that CopySourceFrom requires
// of its source.
pnroSpriteSourceRecord* pnroSpriteSourceRecord::New()
{
    auto* record = static_cast<pnroSpriteSourceRecord*>(StaticClass()->NewObject());
    record->Ctor();
    return record;
}

// Works in two phases: first build new copies of all four lists, then assign the fields. Whatever
// can raise on bad input belongs in the first phase, which keeps the target whole on failure.
// Copying a record onto itself also works, since the new lists are complete before the old ones
// are replaced.
void pnroSpriteSourceRecord::CopySourceFrom(pnroSpriteSourceRecord* source)
{
    pnroSpriteSourceRecord& from = SR::Required(source);
    // The lists first: a missing region or attach point list fails before anything changed.
    ArrayOf<pnroSourceRegionRecord*>* regions = SR::CopyRecords(&SR::Required(from.regionRecords), &pnroSourceRegionRecord::CopyRegionFrom);
    ArrayOf<pnroAttachPointEntry*>* points = SR::CopyRecords(&SR::Required(from.sourceAttachPoints), &pnroAttachPointEntry::CopyPointFrom);
    // The island lists are passed without Required, so a missing one becomes an empty list. An
    // island that exists but has no points list still raises here, before the target is touched.
    ArrayOf<pnroColliderIsland*>* a = SR::CopyRecords(from.islandsA, &pnroColliderIsland::CopyIslandFrom);
    ArrayOf<pnroColliderIsland*>* b = SR::CopyRecords(from.islandsB, &pnroColliderIsland::CopyIslandFrom);

    // From here on there are only assignments. The name, texture and second asset are shared with
    // the source; the four lists are the target's own. A new field needs a line here, and one in
    // SameSource if it should count in comparisons.
    SR::Store(sourceName, from.sourceName);
    flag1 = from.flag1;
    flag2 = from.flag2;
    sourceScale = from.sourceScale;
    SR::Store(sourceTexture, from.sourceTexture);
    setting1 = from.setting1;
    sourceAnchor = from.sourceAnchor;
    anchorX = from.anchorX;
    anchorY = from.anchorY;
    SR::Store(secondAsset, from.secondAsset);
    flag3 = from.flag3;
    flag4 = from.flag4;
    SR::Store(islandsA, a);
    flag5 = from.flag5;
    setting2 = from.setting2;
    setting3 = from.setting3;
    setting4 = from.setting4;
    setting5 = from.setting5;
    setting6 = from.setting6;
    setting7 = from.setting7;
    flag6 = from.flag6;
    flag7 = from.flag7;
    setting8 = from.setting8;
    setting9 = from.setting9;
    setting10 = from.setting10;
    flag8 = from.flag8;
    setting11 = from.setting11;
    setting12 = from.setting12;
    setting13 = from.setting13;
    setting14 = from.setting14;
    setting15 = from.setting15;
    setting16 = from.setting16;
    SR::Store(regionRecords, regions);
    vector1 = from.vector1;
    vector2 = from.vector2;
    SR::Store(islandsB, b);
    setting17 = from.setting17;
    flag9 = from.flag9;
    flag10 = from.flag10;
    setting18 = from.setting18;
    SR::Store(sourceAttachPoints, points);
}

// Resets in place by copying from a new default record, so references to this record stay valid
// and its defaults are kept in Ctor alone. Afterwards islandsB is an empty list rather than a
// missing one.
void pnroSpriteSourceRecord::ClearSource()
{
    CopySourceFrom(New());
}

bool pnroSpriteSourceRecord::SameSource(pnroSpriteSourceRecord* other)
{
    pnroSpriteSourceRecord& o = SR::Required(other);
    // Evaluation stops at the first difference, so a missing region or attach point list raises
    // only if everything before it matched; with different names the answer is false without
    // looking at the lists. flag1 takes no part, so records that differ only there count as the
    // same.
    return SameText(sourceName, o.sourceName) && flag2 == o.flag2 && sourceScale == o.sourceScale && SR::SameAsset(sourceTexture, o.sourceTexture) &&
           setting1 == o.setting1 && sourceAnchor == o.sourceAnchor && anchorX == o.anchorX && anchorY == o.anchorY &&
           SR::SameAsset(secondAsset, o.secondAsset) && flag3 == o.flag3 && flag4 == o.flag4 && SR::SameIslands(islandsA, o.islandsA) &&
           flag5 == o.flag5 && setting2 == o.setting2 && setting3 == o.setting3 && setting4 == o.setting4 && setting5 == o.setting5 &&
           setting6 == o.setting6 && setting7 == o.setting7 && flag6 == o.flag6 && flag7 == o.flag7 && setting8 == o.setting8 &&
           setting9 == o.setting9 && setting10 == o.setting10 && flag8 == o.flag8 && setting11 == o.setting11 && setting12 == o.setting12 &&
           setting13 == o.setting13 && setting14 == o.setting14 && setting15 == o.setting15 && setting16 == o.setting16 &&
           SR::SameRecords(SR::Required(regionRecords), SR::Required(o.regionRecords), &pnroSourceRegionRecord::SameRegion) &&
           vector1 == o.vector1 && vector2 == o.vector2 && SR::SameIslands(islandsB, o.islandsB) && setting17 == o.setting17 &&
           flag9 == o.flag9 && flag10 == o.flag10 && setting18 == o.setting18 &&
           SR::SameRecords(SR::Required(sourceAttachPoints), SR::Required(o.sourceAttachPoints), &pnroAttachPointEntry::SameAttachPoint);
}

// --- named assets, fonts, platforms, defaults ---------------------------------------------------

void pnroNamedAssetRef::Ctor()
{
    SR::Store(refName, String::Empty());
    refIndex = -1;
}

// Name and asset are shared by reference; only the index is a value of its own.
void pnroNamedAssetRef::CopyRefFrom(pnroNamedAssetRef* source)
{
    SR::Store(refName, SR::Required(source).refName);
    SR::Store(refAsset, source->refAsset);
    refIndex = source->refIndex;
}

// The asset follows SameAsset, so a reference whose asset was destroyed equals one with no asset,
// provided name and index agree.
bool pnroNamedAssetRef::SameRef(pnroNamedAssetRef* other)
{
    return SameText(refName, SR::Required(other).refName) && SR::SameAsset(refAsset, other->refAsset) && refIndex == other->refIndex;
}

void pnroFontSourceRecord::Ctor()
{
    fontSetting2 = 1;
}

// The built font data and built font are shared, not rebuilt: after the copy both records point at
// the same two objects.
void pnroFontSourceRecord::CopyFontFrom(pnroFontSourceRecord* source)
{
    pnroFontSourceRecord& from = SR::Required(source);
    fontActive = from.fontActive;
    SR::Store(fontDescription, from.fontDescription);
    SR::Store(fontTexture, from.fontTexture);
    fontFlag1 = from.fontFlag1;
    fontFlag2 = from.fontFlag2;
    fontNumber1 = from.fontNumber1;
    SR::Store(builtFontData, from.builtFontData);
    SR::Store(builtFont, from.builtFont);
    fontNumber2 = from.fontNumber2;
    fontSetting1 = from.fontSetting1;
    fontSetting2 = from.fontSetting2;
}

// Has three outcomes: the placeholder if the description or texture is missing or destroyed, the
// description's name if font data is built, and that name plus the not-built suffix otherwise.
// fontActive and builtFont have no influence on the text.
String* pnroFontSourceRecord::DisplayName()
{
    if (!IsLive(fontDescription) || !IsLive(fontTexture))
        return Text(kFontSourcePlaceholder);
    const std::string name = Utf8(fontDescription->GetName());
    return Text(IsLive(builtFontData) ? name : name + kFontSourceNotBuilt);
}

// Stricter than DisplayName, as it also needs the active flag and a live builtFont. A record can
// therefore show its plain name and still not be in use. Destroying one of the four objects turns
// the answer false without any field being written.
bool pnroFontSourceRecord::IsInUse()
{
    return fontActive && IsLive(fontDescription) && IsLive(fontTexture) && IsLive(builtFontData) && IsLive(builtFont);
}

void pnroPlatformSourceRecord::Ctor()
{
    SR::Store(platformLabel, String::Empty());
}

// Needs both a non-empty label and a live collection. Ctor sets an empty label, so a new record is
// not usable until it has been filled in.
bool pnroPlatformSourceRecord::IsUsable()
{
    return !Tarnix::IsNullOrEmpty(platformLabel) && IsLive(platformCollection);
}

// The collection is shared with the source, so changes made to it show through both records.
void pnroPlatformSourceRecord::CopyPlatformFrom(pnroPlatformSourceRecord* source)
{
    SR::Store(platformLabel, SR::Required(source).platformLabel);
    SR::Store(platformCollection, source->platformCollection);
}

// Starts with the same scale and anchor as pnroSpriteSourceRecord::Ctor. The two sets of values
// are written separately, so changing one does not change the other.
void pnroSourceDefaults::Ctor()
{
    defaultScale = {1.0f, 1.0f, 1.0f};
    defaultAnchor = int32_t(pnroPin::Centre);
}

// --- texture cuts and shapes --------------------------------------------------------------------

void pnroTextureSourceRecord::Ctor()
{
    cutSetting4 = 4;
    cutScale = {1.0f, 1.0f, 1.0f};
}

// The texture is shared and the cut settings are copied by value. cutByteFlag is not written, so
// the target keeps the value it had.
void pnroTextureSourceRecord::CopyCutFrom(pnroTextureSourceRecord* other)
{
    pnroTextureSourceRecord& from = SR::Required(other);
    SR::Store(cutTexture, from.cutTexture);
    cutSetting1 = from.cutSetting1;
    cutSetting2 = from.cutSetting2;
    cutSetting3 = from.cutSetting3;
    cutSetting4 = from.cutSetting4;
    cutSetting5 = from.cutSetting5;
    cutScale = from.cutScale;
    cutFlag = from.cutFlag;
    cutSetting6 = from.cutSetting6;
    cutSetting7 = from.cutSetting7;
    cutSetting8 = from.cutSetting8;
    cutSetting9 = from.cutSetting9;
    cutSetting10 = from.cutSetting10;
    cutSetting11 = from.cutSetting11;
    cutSetting12 = from.cutSetting12;
    cutSetting13 = from.cutSetting13;
    cutSetting14 = from.cutSetting14;
}

// Compares the same fields that CopyCutFrom copies, with the texture under the SameAsset rule: a
// cut with a destroyed texture matches one with none.
bool pnroTextureSourceRecord::SameCut(pnroTextureSourceRecord* other)
{
    pnroTextureSourceRecord& o = SR::Required(other);
    // A stored bool may hold any byte: compared as truth values.
    return SR::SameAsset(cutTexture, o.cutTexture) && cutSetting1 == o.cutSetting1 && cutSetting2 == o.cutSetting2 && cutSetting3 == o.cutSetting3 &&
           cutSetting4 == o.cutSetting4 && cutSetting5 == o.cutSetting5 && cutScale == o.cutScale && bool(cutFlag) == bool(o.cutFlag) &&
           cutSetting6 == o.cutSetting6 && cutSetting7 == o.cutSetting7 && cutSetting8 == o.cutSetting8 && cutSetting9 == o.cutSetting9 &&
           cutSetting10 == o.cutSetting10 && cutSetting11 == o.cutSetting11 && cutSetting12 == o.cutSetting12 && cutSetting13 == o.cutSetting13 &&
           cutSetting14 == o.cutSetting14;
}

// A destroyed texture is treated like an unset one, so GetName is called only on a live object.
String* pnroTextureSourceRecord::CutName()
{
    return IsLive(cutTexture) ? cutTexture->GetName() : Text(kTextureCutWithoutTexture);
}

// Both lists start empty rather than missing, so code that fills a shape can rely on them being
// there.
void pnroShapeRecord::Ctor()
{
    SR::Store(shapeName, String::Empty());
    SR::Store(shapePoints, ArrayOf<TE::Vector3>::New(0));
    SR::Store(shapeValues, ArrayOf<float>::New(0));
}

// Sets the kind and the four numbers after Ctor. The name and both lists keep their empty
// defaults, so the caller has to supply points for kind 0 or values for kind 1 before asking for
// the first one.
pnroShapeRecord* pnroShapeRecord::New(int32_t kind, float number1, float number2, float number3, float number4)
{
    auto* shape = static_cast<pnroShapeRecord*>(StaticClass()->NewObject());
    shape->Ctor();
    shape->shapeKind = kind;
    shape->shapeNumber1 = number1;
    shape->shapeNumber2 = number2;
    shape->shapeNumber3 = number3;
    shape->shapeNumber4 = number4;
    return shape;
}

// Only kind 0 reads the points list, and it needs at least one element there. Other kinds return
// the zero vector without touching the list, even if it is missing.
TE::Vector3 pnroShapeRecord::FirstPoint()
{
    return shapeKind == 0 ? SR::Required(shapePoints)[0] : TE::Vector3{0.0f, 0.0f, 0.0f};
}

// The counterpart for kind 1, which needs at least one element in shapeValues; other kinds return
// 0.
float pnroShapeRecord::FirstValue()
{
    return shapeKind == 1 ? SR::Required(shapeValues)[0] : 0.0f;
}

// Describes each record type to the given image: its fields, its constructor and the methods
// callable by name. The names are plain strings that the compiler cannot check against the
// members, so renaming a member leaves its string as it was.
void RegisterSpriteSourceRecords(Tarnix::Image* game)
{
    using namespace Tarnix;
    // One attribute set shared by all the types below: public and serializable.
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<pnroColliderIsland>(game, "", "pnroColliderIsland", kRecord)
        .Field("islandClosed", &pnroColliderIsland::islandClosed)
        .Field("islandPoints", &pnroColliderIsland::islandPoints)
        .Constructor<&pnroColliderIsland::Ctor>()
        .Method("IsUsable", &pnroColliderIsland::IsUsable)
        .Method("CopyIslandFrom", &pnroColliderIsland::CopyIslandFrom)
        .Method("SameIsland", &pnroColliderIsland::SameIsland);
    ClassBuilder<pnroSourceRegionRecord>(game, "", "pnroSourceRegionRecord", kRecord)
        .Field("regionName", &pnroSourceRegionRecord::regionName)
        .Field("regionKind", &pnroSourceRegionRecord::regionKind)
        .Field("regionA", &pnroSourceRegionRecord::regionA)
        .Field("regionB", &pnroSourceRegionRecord::regionB)
        .Field("regionTag", &pnroSourceRegionRecord::regionTag)
        .Constructor<&pnroSourceRegionRecord::Ctor>()
        .Method("CopyRegionFrom", &pnroSourceRegionRecord::CopyRegionFrom)
        .Method("SameRegion", &pnroSourceRegionRecord::SameRegion);
    using S = pnroSpriteSourceRecord;
    // pnroSpriteSourceRecord::New is not listed among the methods, unlike pnroShapeRecord::New
    // further down.
    ClassBuilder<S>(game, "", "pnroSpriteSourceRecord", kRecord)
        .Field("sourceName", &S::sourceName)
        .Field("flag1", &S::flag1)
        .Field("flag2", &S::flag2)
        .Field("sourceScale", &S::sourceScale)
        .Field("sourceTexture", &S::sourceTexture)
        .Field("setting1", &S::setting1)
        .Field("sourceAnchor", &S::sourceAnchor)
        .Field("anchorX", &S::anchorX)
        .Field("anchorY", &S::anchorY)
        .Field("secondAsset", &S::secondAsset)
        .Field("flag3", &S::flag3)
        .Field("flag4", &S::flag4)
        .Field("islandsA", &S::islandsA)
        .Field("flag5", &S::flag5)
        .Field("setting2", &S::setting2)
        .Field("setting3", &S::setting3)
        .Field("setting4", &S::setting4)
        .Field("setting5", &S::setting5)
        .Field("setting6", &S::setting6)
        .Field("setting7", &S::setting7)
        .Field("flag6", &S::flag6)
        .Field("flag7", &S::flag7)
        .Field("setting8", &S::setting8)
        .Field("setting9", &S::setting9)
        .Field("setting10", &S::setting10)
        .Field("flag8", &S::flag8)
        .Field("setting11", &S::setting11)
        .Field("setting12", &S::setting12)
        .Field("setting13", &S::setting13)
        .Field("setting14", &S::setting14)
        .Field("setting15", &S::setting15)
        .Field("setting16", &S::setting16)
        .Field("regionRecords", &S::regionRecords)
        .Field("vector1", &S::vector1)
        .Field("vector2", &S::vector2)
        .Field("islandsB", &S::islandsB)
        .Field("setting17", &S::setting17)
        .Field("flag9", &S::flag9)
        .Field("flag10", &S::flag10)
        .Field("setting18", &S::setting18)
        .Field("sourceAttachPoints", &S::sourceAttachPoints)
        .Constructor<&S::Ctor>()
        .Method("CopySourceFrom", &S::CopySourceFrom)
        .Method("ClearSource", &S::ClearSource)
        .Method("SameSource", &S::SameSource);
    ClassBuilder<pnroNamedAssetRef>(game, "", "pnroNamedAssetRef", kRecord)
        .Field("refName", &pnroNamedAssetRef::refName)
        .Field("refAsset", &pnroNamedAssetRef::refAsset)
        .Field("refIndex", &pnroNamedAssetRef::refIndex)
        .Constructor<&pnroNamedAssetRef::Ctor>()
        .Method("CopyRefFrom", &pnroNamedAssetRef::CopyRefFrom)
        .Method("SameRef", &pnroNamedAssetRef::SameRef);
    using F = pnroFontSourceRecord;
    ClassBuilder<F>(game, "", "pnroFontSourceRecord", kRecord)
        .Field("fontActive", &F::fontActive)
        .Field("fontDescription", &F::fontDescription)
        .Field("fontTexture", &F::fontTexture)
        .Field("fontFlag1", &F::fontFlag1)
        .Field("fontFlag2", &F::fontFlag2)
        .Field("fontNumber1", &F::fontNumber1)
        .Field("builtFontData", &F::builtFontData)
        .Field("builtFont", &F::builtFont)
        .Field("fontNumber2", &F::fontNumber2)
        .Field("fontSetting1", &F::fontSetting1)
        .Field("fontSetting2", &F::fontSetting2)
        .Constructor<&F::Ctor>()
        .Method("CopyFontFrom", &F::CopyFontFrom)
        .Method("DisplayName", &F::DisplayName)
        .Method("IsInUse", &F::IsInUse);
    ClassBuilder<pnroPlatformSourceRecord>(game, "", "pnroPlatformSourceRecord", kRecord)
        .Field("platformLabel", &pnroPlatformSourceRecord::platformLabel)
        .Field("platformCollection", &pnroPlatformSourceRecord::platformCollection)
        .Constructor<&pnroPlatformSourceRecord::Ctor>()
        .Method("IsUsable", &pnroPlatformSourceRecord::IsUsable)
        .Method("CopyPlatformFrom", &pnroPlatformSourceRecord::CopyPlatformFrom);
    // setting1 is a field of this class and separate from the one of the same name in
    // pnroSpriteSourceRecord. Ctor gives it no value.
    ClassBuilder<pnroSourceDefaults>(game, "", "pnroSourceDefaults", kRecord)
        .Field("setting1", &pnroSourceDefaults::setting1)
        .Field("defaultScale", &pnroSourceDefaults::defaultScale)
        .Field("defaultAnchor", &pnroSourceDefaults::defaultAnchor)
        .Constructor<&pnroSourceDefaults::Ctor>();
    using T = pnroTextureSourceRecord;
    // cutByteFlag and cutFlag are two separate fields; CopyCutFrom and SameCut work with cutFlag
    // only.
    ClassBuilder<T>(game, "", "pnroTextureSourceRecord", kRecord)
        .Field("cutTexture", &T::cutTexture)
        .Field("cutSetting1", &T::cutSetting1)
        .Field("cutSetting2", &T::cutSetting2)
        .Field("cutSetting3", &T::cutSetting3)
        .Field("cutSetting4", &T::cutSetting4)
        .Field("cutSetting5", &T::cutSetting5)
        .Field("cutScale", &T::cutScale)
        .Field("cutByteFlag", &T::cutByteFlag)
        .Field("cutFlag", &T::cutFlag)
        .Field("cutSetting6", &T::cutSetting6)
        .Field("cutSetting7", &T::cutSetting7)
        .Field("cutSetting8", &T::cutSetting8)
        .Field("cutSetting9", &T::cutSetting9)
        .Field("cutSetting10", &T::cutSetting10)
        .Field("cutSetting11", &T::cutSetting11)
        .Field("cutSetting12", &T::cutSetting12)
        .Field("cutSetting13", &T::cutSetting13)
        .Field("cutSetting14", &T::cutSetting14)
        .Constructor<&T::Ctor>()
        .Method("CopyCutFrom", &T::CopyCutFrom)
        .Method("SameCut", &T::SameCut)
        .Method("CutName", &T::CutName);
    ClassBuilder<pnroShapeRecord>(game, "", "pnroShapeRecord", kRecord)
        .Field("shapeKind", &pnroShapeRecord::shapeKind)
        .Field("shapeNumber1", &pnroShapeRecord::shapeNumber1)
        .Field("shapeNumber2", &pnroShapeRecord::shapeNumber2)
        .Field("shapeNumber3", &pnroShapeRecord::shapeNumber3)
        .Field("shapeNumber4", &pnroShapeRecord::shapeNumber4)
        .Field("shapeName", &pnroShapeRecord::shapeName)
        .Field("shapePoints", &pnroShapeRecord::shapePoints)
        .Field("shapeValues", &pnroShapeRecord::shapeValues)
        .Constructor<&pnroShapeRecord::Ctor>()
        .Method("New", &pnroShapeRecord::New)
        .Method("FirstPoint", &pnroShapeRecord::FirstPoint)
        .Method("FirstValue", &pnroShapeRecord::FirstValue);
}
} // namespace Pennaro
