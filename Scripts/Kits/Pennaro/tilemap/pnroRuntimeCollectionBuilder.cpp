/*
 * Makes a sprite collection at run time from a texture and a list of pixel regions, or from a
 * packer's text. The CreateFromTexture overloads and CreateFromPackerText fill in parallel lists,
 * one slot per sprite, and pass them to CreateFromTextureOn. That method checks its lists, makes
 * the component with one shared material, and calls CreateEntryForRegion for each region to work
 * out the quad, uvs and bounds. Pixel rectangles count y downwards, while positions and v run
 * upwards, so y is flipped on the way.
 */
#include "Scripts/Kits/Pennaro/tilemap/pnroRuntimeCollectionBuilder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/PackerText.h"

#include <string>

namespace Pennaro
{
using Tarnix::ArrayOf;
using Tarnix::Collector;
using Tarnix::String;
using CollectionBuilder = pnroRuntimeCollectionBuilder;

namespace RuntimeCollectionParts
{
// In pixels: u moves inside the region by it, v outside.
constexpr float kEdge = 0.001f;

// Turns a missing list into a null-reference error while nothing has been created yet.
template<class T>
ArrayOf<T>& Required(ArrayOf<T>* list)
{
    if (list == nullptr)
        RaiseNullReference();
    return *list;
}

// A list the regions index into must have a slot for every region.
template<class T>
void RequireSlots(ArrayOf<T>* list, int32_t count)
{
    // A null list passes, because source rectangles and turn flags are optional; lists that must
    // exist go through Required first. A longer list is accepted and its extra slots are not read.
    if (list != nullptr && int32_t(list->GetLength()) < count)
        Tarnix::Array::RaiseIndexOutOfRange();
}

// The source is in the sprite's own upright frame, so a turned region swaps its sides: 32 wide and
// 16 high in the texture gives a source 16 wide and 32 high.
TE::Rect DefaultSource(TE::Rect region, bool turned)
{
    return turned ? TE::Rect{0.0f, 0.0f, region.height, region.width} : TE::Rect{0.0f, 0.0f, region.width, region.height};
}

// The two-element form in which an entry keeps its bounds, centre first and size second.
ArrayOf<TE::Vector3>* Pair(TE::Vector3 a, TE::Vector3 b)
{
    ArrayOf<TE::Vector3>* pair = ArrayOf<TE::Vector3>::New(2);
    (*pair)[0] = a;
    (*pair)[1] = b;
    return pair;
}

TE::Rect RectOf(const PackedRect& rect)
{
    return {float(rect.x), float(rect.y), float(rect.width), float(rect.height)};
}
} // namespace RuntimeCollectionParts

namespace RC = RuntimeCollectionParts;

// Wraps the single region in lists of length one, so that one sprite takes the same path as many.
pnroSpriteCollectionData* CollectionBuilder::CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, TE::Rect region, TE::Vector2 anchor)
{
    ArrayOf<String*>* names = ArrayOf<String*>::New(1);
    Collector::StoreReference(&(*names)[0], Text(kRuntimeSpriteName));
    ArrayOf<TE::Rect>* regions = ArrayOf<TE::Rect>::New(1);
    (*regions)[0] = region;
    ArrayOf<TE::Vector2>* anchors = ArrayOf<TE::Vector2>::New(1);
    (*anchors)[0] = anchor;
    return CreateFromTexture(texture, size, names, regions, anchors);
}

pnroSpriteCollectionData* CollectionBuilder::CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, ArrayOf<String*>* names,
                                                     ArrayOf<TE::Rect>* regions, ArrayOf<TE::Vector2>* anchors)
{
    // Checked here because the texture's own size is read on the next line to scale the uvs.
    if (!IsLive(texture))
        RaiseNullReference();
    return CreateFromTextureOn(nullptr, texture, size, names, regions, nullptr, anchors, nullptr, texture->GetWidth(), texture->GetHeight());
}

// Width and height are the size of the sheet the regions were measured on. The uvs are fractions
// of it, so a texture loaded at another resolution still matches.
pnroSpriteCollectionData* CollectionBuilder::CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, ArrayOf<String*>* names,
                                                     ArrayOf<TE::Rect>* regions, ArrayOf<TE::Rect>* sourceRects, ArrayOf<TE::Vector2>* anchors,
                                                     ArrayOf<bool>* turned, int32_t width, int32_t height)
{
    return CreateFromTextureOn(nullptr, texture, size, names, regions, sourceRects, anchors, turned, width, height);
}

// Bad lists raise an error, while an unusable size or a missing shader logs one and returns null.
// These checks come before the game object is made, so such a failure leaves nothing behind in the
// scene.
pnroSpriteCollectionData* CollectionBuilder::CreateFromTextureOn(TE::GameObject* target, TE::Texture* texture, pnroCollectionSize* size,
                                                       ArrayOf<String*>* names, ArrayOf<TE::Rect>* regions, ArrayOf<TE::Rect>* sourceRects,
                                                       ArrayOf<TE::Vector2>* anchors, ArrayOf<bool>* turned, int32_t width, int32_t height)
{
    if (size == nullptr)
        RaiseNullReference();
    const int32_t count = int32_t(RC::Required(regions).GetLength());
    RC::RequireSlots(&RC::Required(names), count);
    RC::RequireSlots(&RC::Required(anchors), count);
    RC::RequireSlots(sourceRects, count);
    RC::RequireSlots(turned, count);
    // The texture coordinates divide by the texture's size.
    if (width <= 0 || height <= 0)
    {
        LogError("pnroRuntimeCollectionBuilder: a texture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels has no texture coordinates; no collection is made");
        return nullptr;
    }
    TE::Shader* shader = TE::Shader::Find(Text(kRuntimeCollectionShaderName));
    if (!IsLive(shader))
    {
        LogError(std::string("pnroRuntimeCollectionBuilder: no shader \"").append(kRuntimeCollectionShaderName).append("\" to draw the texture with; no collection is made"));
        return nullptr;
    }
    // World units per pixel: the view is twice the orthographic size high. With an orthographic
    // size of 5 and a height of 1000, the scale is 0.01 and a sprite of 100 pixels is 1 unit tall.
    const float scale = 2.0f * size->get_EffectiveOrthoSize() / size->get_EffectiveHeight();

    // A null or destroyed target gets a new game object; a live one receives the component itself.
    if (!IsLive(target))
        target = TE::GameObject::New(Text(kRuntimeCollectionObjectName));
    pnroSpriteCollectionData* collection = target->AddComponent<pnroSpriteCollectionData>();
    if (!IsLive(collection))
        RaiseNullReference();
    collection->set_builtAtRunTime(true);
    collection->dataVersion = 3;
    // These two fields carry the same scale: for 5 and 1000 they are 0.2 and 500, and 1 / (0.2 *
    // 500) is again 0.01.
    collection->inverseOrthoSize = 1.0f / size->get_EffectiveOrthoSize();
    collection->halfReferenceHeight = size->get_EffectiveHeight() * 0.5f;
    collection->alphaPremultiplied = false;

    // One material serves the whole collection, so the same object is the single material, the
    // only atlas material and the material of each entry.
    Material* material = Material::New(shader);
    Collector::StoreReference(&collection->singleMaterial, material);
    material->SetMainTexture(texture);
    ArrayOf<Material*>* materials = ArrayOf<Material*>::New(1);
    Collector::StoreReference(&(*materials)[0], material);
    Collector::StoreReference(&collection->atlasMaterials, materials);
    ArrayOf<Texture*>* textures = ArrayOf<Texture*>::New(1);
    Collector::StoreReference(&(*textures)[0], texture);
    Collector::StoreReference(&collection->atlasTextures, textures);
    // A random stamp makes it unlikely that two collections built at run time carry the same one.
    collection->buildStamp = TE::Random::RandomRangeInt(0, 2147483647);

    ArrayOf<pnroSpriteEntry*>* entries = ArrayOf<pnroSpriteEntry*>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const TE::Rect region = (*regions)[i];
        const bool isTurned = turned != nullptr && (*turned)[i];
        // A given source rectangle can describe a trimmed sprite; without one the sprite is taken
        // to fill its region exactly.
        const TE::Rect source = sourceRects != nullptr ? (*sourceRects)[i] : RC::DefaultSource(region, isTurned);
        pnroSpriteEntry* entry = CreateEntryForRegion((*names)[i], isTurned, width, height, scale, region, source, (*anchors)[i]);
        // Set here because CreateEntryForRegion works on geometry alone and is not given the
        // material.
        Collector::StoreReference(&entry->atlasMaterial, material);
        Collector::StoreReference(&(*entries)[i], entry);
    }
    Collector::StoreReference(&collection->entries, entries);
    return collection;
}

// r is the region in the texture, o the source rectangle and a the anchor, all in pixels with y
// downwards. The quad takes its size from r and just its place from o, while the bounds take their
// size from o, so a trimmed sprite's quad can be smaller than its bounds.
pnroSpriteEntry* CollectionBuilder::CreateEntryForRegion(String* name, bool turned, int32_t width, int32_t height, float scale, TE::Rect r, TE::Rect o,
                                               TE::Vector2 a)
{
    pnroSpriteEntry* entry = pnroSpriteEntry::New();
    Collector::StoreReference(&entry->spriteName, name);
    entry->uvTurn = turned ? pnroUvTurn::QuarterTurnB : pnroUvTurn::Upright;
    entry->colliderKind = pnroColliderKind::KeepExisting;

    const float w = float(width), h = float(height);
    // For x = 0 and width 32 on a sheet 64 wide, u runs from 0.001 / 64 to 31.999 / 64.
    const float uMin = (r.x + RC::kEdge) / w, uMax = (r.x + r.width - RC::kEdge) / w;
    // The flip makes the region's lower edge vMin. For y = 0 and height 16 on a sheet 64 high,
    // vMin is just under 0.75 and vMax just over 1.
    const float vMin = 1.0f - (r.y + r.height + RC::kEdge) / h, vMax = 1.0f - (r.y - RC::kEdge) / h;
    // The quad's starting corner relative to the anchor: the top left when upright, the bottom
    // left when turned, which is why the region's width is taken off y. A turned region of 32 x 16
    // with source origin 0 and anchor (8, 16) at scale 0.01 starts at (-0.08, -0.16).
    const TE::Vector2 off{(o.x - a.x) * scale, ((a.y - o.y) - (turned ? r.width : 0.0f)) * scale};

    ArrayOf<TE::Vector3>* positions = ArrayOf<TE::Vector3>::New(4);
    ArrayOf<TE::Vector2>* uvs = ArrayOf<TE::Vector2>::New(4);
    // Both branches store the corners as lower left, lower right, upper left, upper right, so the
    // two differ in extent and in which uv each corner gets. When turned, going up the sprite
    // moves along u and going right moves down in v.
    if (!turned)
    {
        // Upright, the quad hangs down from its top left corner: a 32 x 32 region with anchor (16,
        // 16) at scale 0.01 starts at (-0.16, 0.16) and ends at (0.16, -0.16).
        const float right = off.x + r.width * scale, bottom = off.y - r.height * scale;
        (*positions)[0] = {off.x, bottom, 0.0f};
        (*positions)[1] = {right, bottom, 0.0f};
        (*positions)[2] = {off.x, off.y, 0.0f};
        (*positions)[3] = {right, off.y, 0.0f};
        (*uvs)[0] = {uMin, vMin};
        (*uvs)[1] = {uMax, vMin};
        (*uvs)[2] = {uMin, vMax};
        (*uvs)[3] = {uMax, vMax};
    }
    else
    {
        // Stored a quarter turn round: the region's width is the sprite's height.
        const float right = off.x + r.height * scale, top = off.y + r.width * scale;
        (*positions)[0] = {off.x, off.y, 0.0f};
        (*positions)[1] = {right, off.y, 0.0f};
        (*positions)[2] = {off.x, top, 0.0f};
        (*positions)[3] = {right, top, 0.0f};
        (*uvs)[0] = {uMin, vMax};
        (*uvs)[1] = {uMin, vMin};
        (*uvs)[2] = {uMax, vMax};
        (*uvs)[3] = {uMax, vMin};
    }
    Collector::StoreReference(&entry->vertexPositions, positions);
    Collector::StoreReference(&entry->vertexUvs, uvs);
    // Empty arrays rather than null stand for no normals and no tangents.
    Collector::StoreReference(&entry->vertexNormals, ArrayOf<TE::Vector3>::New(0));
    Collector::StoreReference(&entry->vertexTangents, ArrayOf<TE::Vector4>::New(0));

    // The box of the whole source as seen from the anchor. For 32 x 32 with anchor (16, 16) at
    // scale 0.01 it runs from -0.16 to 0.16, giving centre 0 and size 0.32.
    const TE::Vector3 lo{-a.x * scale, (a.y - o.height) * scale, 0.0f};
    const TE::Vector3 hi{(o.width - a.x) * scale, a.y * scale, 0.0f};
    const TE::Vector3 centre = (lo + hi) * 0.5f;
    // Both bounds hold the same box but in separate arrays, so changing one in place leaves the
    // other as it was.
    Collector::StoreReference(&entry->trimmedBounds, RC::Pair(centre, hi - lo));
    Collector::StoreReference(&entry->fullBounds, RC::Pair(centre, hi - lo));
    entry->texelScale = {scale, scale};
    return entry;
}

// Text that cannot be read raises a format error, while readable text without a positive sheet
// size logs one and returns null. Text with no sprites still goes on and yields a collection
// without entries.
pnroSpriteCollectionData* CollectionBuilder::CreateFromPackerText(pnroCollectionSize* size, String* text, TE::Texture* texture)
{
    PackedSheet sheet;
    std::string error;
    if (!ReadPackerText(Utf8(text), sheet, error))
        Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), error.c_str());
    if (sheet.width <= 0 || sheet.height <= 0)
    {
        LogError("pnroRuntimeCollectionBuilder: the packer text gives no positive \"w\" and \"h\" (" + std::to_string(sheet.width) + " x " +
                 std::to_string(sheet.height) + "); no collection is made");
        return nullptr;
    }
    const int32_t count = int32_t(sheet.sprites.size());
    // Five lists kept in step: slot i of each describes sprite i, and all have the same length, as
    // CreateFromTextureOn requires.
    ArrayOf<String*>* names = ArrayOf<String*>::New(count);
    ArrayOf<TE::Rect>* regions = ArrayOf<TE::Rect>::New(count);
    ArrayOf<TE::Rect>* sources = ArrayOf<TE::Rect>::New(count);
    ArrayOf<TE::Vector2>* anchors = ArrayOf<TE::Vector2>::New(count);
    ArrayOf<bool>* turned = ArrayOf<bool>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const PackedSprite& sprite = sheet.sprites[size_t(i)];
        Collector::StoreReference(&(*names)[i], Text(sprite.name));
        (*regions)[i] = RC::RectOf(sprite.region);
        (*sources)[i] = RC::RectOf(sprite.source);
        (*anchors)[i] = {float(sprite.anchorX), float(sprite.anchorY)};
        (*turned)[i] = sprite.turned;
    }
    // Uses the size from the text, not the texture's, since the regions are measured on that
    // sheet.
    return CreateFromTextureOn(nullptr, texture, size, names, regions, sources, anchors, turned, sheet.width, sheet.height);
}

void RegisterRuntimeCollectionBuilder(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = CollectionBuilder;
    // Three overloads share one registered name, so each spells out its full signature to pick the
    // right function; a changed parameter list must be changed here too.
    ClassBuilder<Self>(game, "", "pnroRuntimeCollectionBuilder", RH::kStaticClass)
        .Method("CreateFromTexture", RH::Static<pnroSpriteCollectionData*(TE::Texture*, pnroCollectionSize*, TE::Rect, TE::Vector2)>(&Self::CreateFromTexture))
        .Method("CreateFromTexture", RH::Static<pnroSpriteCollectionData*(TE::Texture*, pnroCollectionSize*, ArrayOf<String*>*, ArrayOf<TE::Rect>*,
                                                                          ArrayOf<TE::Vector2>*)>(&Self::CreateFromTexture))
        .Method("CreateFromTexture",
                RH::Static<pnroSpriteCollectionData*(TE::Texture*, pnroCollectionSize*, ArrayOf<String*>*, ArrayOf<TE::Rect>*, ArrayOf<TE::Rect>*,
                                                     ArrayOf<TE::Vector2>*, ArrayOf<bool>*, int32_t, int32_t)>(&Self::CreateFromTexture))
        .Method("CreateFromTextureOn", &Self::CreateFromTextureOn)
        .Method("CreateEntryForRegion", &Self::CreateEntryForRegion)
        .Method("CreateFromPackerText", &Self::CreateFromPackerText);
}
} // namespace Pennaro
