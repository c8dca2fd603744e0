/*
 * Resolves which bitmap font is really drawn, gives it a usable material, and turns stored glyph
 * lists into a lookup map. A caller asks GetEffective, which picks this font or a platform
 * variant, caches it and has it prepare its material; the cache holds only while that material
 * lives. BuildGlyphMap is a separate step that must run on the effective font before its sparse
 * glyphs are looked up. The second component here only upgrades old stored sizing data. At the
 * end, both are registered with the script runtime, which is where stored and run-time fields are
 * told apart.
 */
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

#include <string>

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;

namespace FontDataText
{
// A component without an object gives an empty name, so an error message can still be put
// together.
std::string NameOf(TE::Component* component)
{
    TE::GameObject* gameObject = component->GetGameObject();
    return gameObject != nullptr ? Utf8(gameObject->GetName()) : std::string();
}
} // namespace FontDataText

// These are neutral values: a gradient index taken modulo 1 is 0, and a pixel fit of 1 leaves a
// computed text scale unchanged.
void pnroFontData::Ctor()
{
    gradientCount = 1;
    pixelFitA = 1.0f;
    pixelFitB = 1.0f;
}

// Finds the first variant name equal to the current platform and takes the key at the same index.
// With names 1x, 2x and keys font1, font2, platform 2x gives font2. No match, a key list shorter
// than the names and an empty key all fall back to the first key, so the key list needs at least
// one entry; an empty one raises an index error.
String* pnroFontData::VariantKey()
{
    if (variantKeys == nullptr)
        RaiseNullReference();
    String* current = pnroSystem::CurrentPlatform();
    String* key = nullptr;
    for (int32_t i = 0; i < LengthOf(variantNames); ++i)
        if (SameText((*variantNames)[i], current))
        {
            key = i < LengthOf(variantKeys) ? (*variantKeys)[i] : nullptr;
            break;
        }
    return Tarnix::IsNullOrEmpty(key) ? (*variantKeys)[0] : key;
}

// The cached font is good only while its live material is. A font whose material was dropped or
// destroyed therefore comes through here again and is prepared anew.
pnroFontData* pnroFontData::GetEffective()
{
    if (IsLive(effectiveFont) && IsLive(effectiveFont->liveMaterial))
        return effectiveFont;
    if (!hasVariants)
        Collector::StoreReference(&effectiveFont, this);
    else
        Collector::StoreReference(&effectiveFont, pnroSystem::LoadByKey<pnroFontData>(VariantKey()));
    // A key that loads nothing has just overwritten the cache with null, so the next call tries
    // the load again.
    if (!IsLive(effectiveFont))
        RaiseNullReference();
    // The material is prepared on the effective font, not on this one: a font with variants leaves
    // its own liveMaterial unset.
    effectiveFont->PrepareMaterial();
    return effectiveFont;
}

// Each call that reaches the copy at the end makes another one. GetEffective's check of
// liveMaterial is what keeps it to one copy while that copy lives.
void pnroFontData::PrepareMaterial()
{
    if (!ownMaterialCopy)
    {
        Collector::StoreReference(&liveMaterial, fontMaterial);
        return;
    }
    if (IsLive(materialSource))
    {
        // Asking the collection for its effective data comes first, because its live materials are
        // read right after. They are matched by slot: a font material at atlas slot 1 takes live
        // material 1, or null if that list is shorter.
        pnroSpriteCollectionData* collection = materialSource->GetEffective();
        for (int32_t i = 0; i < LengthOf(collection->atlasMaterials); ++i)
            if ((*collection->atlasMaterials)[i] == fontMaterial)
            {
                Collector::StoreReference(&liveMaterial, i < LengthOf(collection->liveMaterials) ? (*collection->liveMaterials)[i] : nullptr);
                return;
            }
        // A material the collection does not hold leaves liveMaterial as it was, with no fallback
        // to a copy.
        return;
    }
    // A private copy, not saved with the scene and not unloaded as unused; OnDestroy frees it.
    Material* copy = static_cast<Material*>(TE::Object::Instantiate(fontMaterial));
    copy->SetHideFlags(static_cast<TE::HideFlags>(52));
    Collector::StoreReference(&liveMaterial, copy);
}

// Clearing liveMaterial is enough for a font without variants, as its cached font is itself and
// then fails the check in GetEffective. A font with variants must also forget the cached one,
// whose own material is not touched here.
void pnroFontData::DropLiveState()
{
    if (hasVariants && IsLive(effectiveFont))
        Collector::StoreReference(&effectiveFont, nullptr);
    Collector::StoreReference(&liveMaterial, nullptr);
}

// Keys a, b, a, c with three values give a map of two entries, one repeat and one missing glyph,
// reported together in one error. Values beyond the last key are ignored without an error. Missing
// lists count as empty and still give a map, so the work and the error are not repeated on later
// calls.
void pnroFontData::BuildGlyphMap()
{
    if (!useGlyphMap || glyphMap != nullptr)
        return;
    const int32_t keys = glyphKeys != nullptr ? glyphKeys->Count() : 0;
    const int32_t values = glyphValues != nullptr ? glyphValues->Count() : 0;
    GlyphMap* map = GlyphMap::New(keys);
    int32_t repeated = 0;
    for (int32_t i = 0; i < keys && i < values; ++i)
    {
        if (map->ContainsKey((*glyphKeys)[i]))
            ++repeated;
        else
            map->Add((*glyphKeys)[i], (*glyphValues)[i]);
    }
    Collector::StoreReference(&glyphMap, map);
    if (repeated > 0 || values < keys)
        LogError("Font '" + FontDataText::NameOf(this) + "': its glyph map repeats " + std::to_string(repeated) + " character codes and lacks " +
                 std::to_string(keys > values ? keys - values : 0) + " glyphs; the first glyph of a code is used, codes without one are left out");
}

// Both lists are filled in one pass, since BuildGlyphMap pairs them again by index.
void pnroFontData::SetGlyphMap(GlyphMap* map)
{
    if (map == nullptr)
        RaiseNullReference();
    auto* keys = Tarnix::List<int32_t>::New(map->Count());
    auto* values = Tarnix::List<pnroGlyph*>::New(map->Count());
    for (auto& entry : *map)
    {
        keys->Add(entry.m_Key);
        values->Add(entry.m_Value);
    }
    Collector::StoreReference(&glyphKeys, keys);
    Collector::StoreReference(&glyphValues, values);
}

// The stored material and a collection's live material are shared with others, so only the case
// that leads to a private copy destroys anything.
void pnroFontData::OnDestroy()
{
    if (ownMaterialCopy && materialSource == nullptr)
        TE::Object::DestroyImmediate(liveMaterial);
}

void pnroFont::Ctor()
{
    legacyHeight = 640;
    legacyOrthoSize = 1.0f;
    Collector::StoreReference(&sizeSetting, pnroCollectionSize::DefaultDensity());
    integerSetting = 1;
}

void pnroFont::Cctor()
{
    currentVersion = 1;
}

// The static initializer must run first: until then currentVersion is 0, and data of version 0
// would look current and be skipped.
void pnroFont::MigrateLegacyData()
{
    StaticClass()->EnsureInitialized();
    if (dataVersion >= currentVersion)
        return;
    TE::Debug::Log(Text("pnroFont on '" + FontDataText::NameOf(this) + "': stored data upgraded from version " + std::to_string(dataVersion)));
    if (dataVersion == 0)
    {
        // Stored data may come without a size setting, and the upgrade needs one to write into.
        if (sizeSetting == nullptr)
            Collector::StoreReference(&sizeSetting, pnroCollectionSize::New());
        sizeSetting->SetFromLegacy(legacyPixelDensity, legacyOrthoSize, static_cast<float>(legacyHeight));
    }
    // Marks the data as current, so a second call returns early and leaves later edits of the size
    // setting alone.
    dataVersion = currentVersion;
}

void RegisterFontData(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    // For state worked out while running: the effective font, the glyph map and the live material
    // are rebuilt on demand and must not be stored with the asset.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    ClassBuilder<pnroGlyph>(game, "", "pnroGlyph", kRecord)
        .Field("cornerA", &pnroGlyph::cornerA)
        .Field("cornerB", &pnroGlyph::cornerB)
        .Field("texA", &pnroGlyph::texA)
        .Field("texB", &pnroGlyph::texB)
        .Field("turned", &pnroGlyph::turned)
        .Field("gradientCoords", &pnroGlyph::gradientCoords)
        .Field("stepX", &pnroGlyph::stepX)
        .Field("channelIndex", &pnroGlyph::channelIndex);
    ClassBuilder<pnroKerningPair>(game, "", "pnroKerningPair", kRecord)
        .Field("leftCode", &pnroKerningPair::leftCode)
        .Field("rightCode", &pnroKerningPair::rightCode)
        .Field("adjust", &pnroKerningPair::adjust);
    using Self = pnroFontData;
    ClassBuilder<Self>(game, "", "pnroFontData")
        .Field("fontVersion", &Self::fontVersion)
        .Field("lineStep", &Self::lineStep)
        .Field("glyphTable", &Self::glyphTable)
        .Field("glyphKeys", &Self::glyphKeys)
        .Field("glyphValues", &Self::glyphValues)
        .Field("variantNames", &Self::variantNames)
        .Field("variantKeys", &Self::variantKeys)
        .Field("effectiveFont", &Self::effectiveFont, kRunTime)
        .Field("hasVariants", &Self::hasVariants)
        .Field("authoringFlag", &Self::authoringFlag)
        .Field("ownMaterialCopy", &Self::ownMaterialCopy)
        .Field("channelPacked", &Self::channelPacked)
        .Field("colorsPremultiplied", &Self::colorsPremultiplied)
        .Field("materialSource", &Self::materialSource)
        .Field("glyphMap", &Self::glyphMap, kRunTime)
        .Field("useGlyphMap", &Self::useGlyphMap)
        .Field("kerningPairs", &Self::kerningPairs)
        .Field("authoringSource", &Self::authoringSource)
        .Field("fontMaterial", &Self::fontMaterial)
        .Field("liveMaterial", &Self::liveMaterial, kRunTime)
        .Field("authoringTexture", &Self::authoringTexture)
        .Field("hasGradients", &Self::hasGradients)
        .Field("gradientCount", &Self::gradientCount)
        .Field("texelScale", &Self::texelScale)
        .Field("pixelFitA", &Self::pixelFitA)
        .Field("pixelFitB", &Self::pixelFitB)
        .Constructor<&Self::Ctor>()
        .Method("GetEffective", &Self::GetEffective)
        .Method("PrepareMaterial", &Self::PrepareMaterial)
        .Method("DropLiveState", &Self::DropLiveState)
        .Method("BuildGlyphMap", &Self::BuildGlyphMap)
        .Method("SetGlyphMap", &Self::SetGlyphMap)
        .Method("OnDestroy", &Self::OnDestroy);
    ClassBuilder<pnroFont>(game, "", "pnroFont")
        .Field("legacyPixelDensity", &pnroFont::legacyPixelDensity)
        .Field("legacyHeight", &pnroFont::legacyHeight)
        .Field("legacyOrthoSize", &pnroFont::legacyOrthoSize)
        .Field("sizeSetting", &pnroFont::sizeSetting)
        .Field("integerSetting", &pnroFont::integerSetting)
        .Field("dataVersion", &pnroFont::dataVersion)
        .StaticField("currentVersion", &pnroFont::currentVersion)
        .Constructor<&pnroFont::Ctor>()
        .TypeInitializer<&pnroFont::Cctor>()
        .Method("MigrateLegacyData", &pnroFont::MigrateLegacyData);
}
} // namespace Pennaro
