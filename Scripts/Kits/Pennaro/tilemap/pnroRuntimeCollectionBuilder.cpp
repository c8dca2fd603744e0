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

#include <cctype>
#include <climits>
#include <string>
#include <vector>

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
    if (list != nullptr && int32_t(list->GetLength()) < count)
        Tarnix::Array::RaiseIndexOutOfRange();
}

TE::Rect DefaultSource(TE::Rect region, bool turned)
{
    return turned ? TE::Rect{0.0f, 0.0f, region.height, region.width} : TE::Rect{0.0f, 0.0f, region.width, region.height};
}

ArrayOf<TE::Vector3>* Pair(TE::Vector3 a, TE::Vector3 b)
{
    ArrayOf<TE::Vector3>* pair = ArrayOf<TE::Vector3>::New(2);
    (*pair)[0] = a;
    (*pair)[1] = b;
    return pair;
}

// A whole int32 as the core library parses one: blanks around it, an optional sign, digits.
int32_t ParseInt(const std::string& text)
{
    size_t at = 0, end = text.size();
    while (at < end && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    while (end > at && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    const bool negative = at < end && text[at] == '-';
    if (at < end && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (at == end)
        Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), ("packer text: '" + text + "' is not a number").c_str());
    int64_t value = 0;
    for (; at < end; ++at)
    {
        if (!std::isdigit(static_cast<unsigned char>(text[at])))
            Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), ("packer text: '" + text + "' is not a number").c_str());
        value = value * 10 + (text[at] - '0');
        if (value > int64_t(INT_MAX) + 1)
            Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), ("packer text: '" + text + "' does not fit 32 bits").c_str());
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), ("packer text: '" + text + "' does not fit 32 bits").c_str());
    return int32_t(value);
}

std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line)
    {
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        }
        else
            token.push_back(c);
    }
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

// Tokens 1 to 4 of an "s" or "o" line as a rectangle.
TE::Rect RectOf(const std::string& line)
{
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.size() < 5)
        Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), ("packer text: '" + line + "' needs four numbers").c_str());
    return {float(ParseInt(tokens[1])), float(ParseInt(tokens[2])), float(ParseInt(tokens[3])), float(ParseInt(tokens[4]))};
}

std::string From(const std::string& line, size_t at)
{
    return line.size() > at ? line.substr(at) : std::string();
}

struct PackedSprites
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> names;
    std::vector<TE::Rect> regions;
    std::vector<TE::Rect> sources;
    std::vector<TE::Vector2> anchors;
    std::vector<bool> turned;
};

PackedSprites ReadPackerText(const std::string& text)
{
    PackedSprites packed;
    bool inSprites = false;
    std::string name;
    TE::Rect region{0, 0, 0, 0};
    TE::Rect source{0, 0, 0, 0};
    bool hasSource = false;
    bool turned = false;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        std::string line = text.substr(start, stop - start);
        start = stop + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const char key = line[0];
        if (!inSprites)
        {
            if (key == 'w')
                packed.width = ParseInt(From(line, 2));
            else if (key == 'h')
                packed.height = ParseInt(From(line, 2));
            else if (key == '~')
                inSprites = true;
            continue;
        }
        switch (key)
        {
            case 'n': name = From(line, 2); break;
            case 's': region = RectOf(line); break;
            case 'o':
                source = RectOf(line);
                hasSource = true;
                break;
            case 'r': turned = ParseInt(From(line, 2)) == 1; break;
            case '~':
            {
                const TE::Rect used = hasSource ? source : DefaultSource(region, turned);
                packed.names.push_back(name);
                packed.turned.push_back(turned);
                packed.regions.push_back(region);
                packed.sources.push_back(used);
                // Whole pixels, toward zero.
                packed.anchors.push_back({float(int32_t(used.width * 0.5f)), float(int32_t(used.height * 0.5f))});
                name.clear();
                turned = false;
                hasSource = false;
                break;
            }
            default: break;
        }
    }
    return packed;
}

template<class T, class S = T>
ArrayOf<T>* ArrayFrom(const std::vector<S>& values)
{
    ArrayOf<T>* array = ArrayOf<T>::New(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        (*array)[int32_t(i)] = values[i];
    return array;
}
} // namespace RuntimeCollectionParts

namespace RC = RuntimeCollectionParts;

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
    if (!IsLive(texture))
        RaiseNullReference();
    return CreateFromTextureOn(nullptr, texture, size, names, regions, nullptr, anchors, nullptr, texture->GetWidth(), texture->GetHeight());
}

pnroSpriteCollectionData* CollectionBuilder::CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, ArrayOf<String*>* names,
                                                     ArrayOf<TE::Rect>* regions, ArrayOf<TE::Rect>* sourceRects, ArrayOf<TE::Vector2>* anchors,
                                                     ArrayOf<bool>* turned, int32_t width, int32_t height)
{
    return CreateFromTextureOn(nullptr, texture, size, names, regions, sourceRects, anchors, turned, width, height);
}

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
        LogError(std::string("pnroRuntimeCollectionBuilder: no shader \"") + kRuntimeCollectionShaderName + "\" to draw the texture with; no collection is made");
        return nullptr;
    }
    const float scale = 2.0f * size->get_EffectiveOrthoSize() / size->get_EffectiveHeight();

    if (!IsLive(target))
        target = TE::GameObject::New(Text(kRuntimeCollectionObjectName));
    pnroSpriteCollectionData* collection = target->AddComponent<pnroSpriteCollectionData>();
    if (!IsLive(collection))
        RaiseNullReference();
    collection->set_builtAtRunTime(true);
    collection->dataVersion = 3;
    collection->inverseOrthoSize = 1.0f / size->get_EffectiveOrthoSize();
    collection->halfReferenceHeight = size->get_EffectiveHeight() * 0.5f;
    collection->alphaPremultiplied = false;

    Material* material = Material::New(shader);
    Collector::StoreReference(&collection->singleMaterial, material);
    material->SetMainTexture(texture);
    ArrayOf<Material*>* materials = ArrayOf<Material*>::New(1);
    Collector::StoreReference(&(*materials)[0], material);
    Collector::StoreReference(&collection->atlasMaterials, materials);
    ArrayOf<Texture*>* textures = ArrayOf<Texture*>::New(1);
    Collector::StoreReference(&(*textures)[0], texture);
    Collector::StoreReference(&collection->atlasTextures, textures);
    collection->buildStamp = TE::Random::RandomRangeInt(0, 2147483647);

    ArrayOf<pnroSpriteEntry*>* entries = ArrayOf<pnroSpriteEntry*>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const TE::Rect region = (*regions)[i];
        const bool isTurned = turned != nullptr && (*turned)[i];
        const TE::Rect source = sourceRects != nullptr ? (*sourceRects)[i] : RC::DefaultSource(region, isTurned);
        pnroSpriteEntry* entry = CreateEntryForRegion((*names)[i], isTurned, width, height, scale, region, source, (*anchors)[i]);
        Collector::StoreReference(&entry->atlasMaterial, material);
        Collector::StoreReference(&(*entries)[i], entry);
    }
    Collector::StoreReference(&collection->entries, entries);
    return collection;
}

pnroSpriteEntry* CollectionBuilder::CreateEntryForRegion(String* name, bool turned, int32_t width, int32_t height, float scale, TE::Rect r, TE::Rect o,
                                               TE::Vector2 a)
{
    pnroSpriteEntry* entry = pnroSpriteEntry::New();
    Collector::StoreReference(&entry->spriteName, name);
    entry->uvTurn = turned ? pnroUvTurn::QuarterTurnB : pnroUvTurn::Upright;
    entry->colliderKind = pnroColliderKind::KeepExisting;

    const float w = float(width), h = float(height);
    const float uMin = (r.x + RC::kEdge) / w, uMax = (r.x + r.width - RC::kEdge) / w;
    const float vMin = 1.0f - (r.y + r.height + RC::kEdge) / h, vMax = 1.0f - (r.y - RC::kEdge) / h;
    const TE::Vector2 off{(o.x - a.x) * scale, ((a.y - o.y) - (turned ? r.width : 0.0f)) * scale};

    ArrayOf<TE::Vector3>* positions = ArrayOf<TE::Vector3>::New(4);
    ArrayOf<TE::Vector2>* uvs = ArrayOf<TE::Vector2>::New(4);
    if (!turned)
    {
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
    Collector::StoreReference(&entry->vertexNormals, ArrayOf<TE::Vector3>::New(0));
    Collector::StoreReference(&entry->vertexTangents, ArrayOf<TE::Vector4>::New(0));

    const TE::Vector3 lo{-a.x * scale, (a.y - o.height) * scale, 0.0f};
    const TE::Vector3 hi{(o.width - a.x) * scale, a.y * scale, 0.0f};
    const TE::Vector3 centre = (lo + hi) * 0.5f;
    Collector::StoreReference(&entry->trimmedBounds, RC::Pair(centre, hi - lo));
    Collector::StoreReference(&entry->fullBounds, RC::Pair(centre, hi - lo));
    entry->texelScale = {scale, scale};
    return entry;
}

pnroSpriteCollectionData* CollectionBuilder::CreateFromPackerText(pnroCollectionSize* size, String* text, TE::Texture* texture)
{
    const RC::PackedSprites packed = RC::ReadPackerText(Utf8(text));
    if (packed.width <= 0 || packed.height <= 0)
    {
        LogError("pnroRuntimeCollectionBuilder: the packer text gives no positive \"w\" and \"h\" (" + std::to_string(packed.width) + " x " +
                 std::to_string(packed.height) + "); no collection is made");
        return nullptr;
    }
    ArrayOf<String*>* nameArray = ArrayOf<String*>::New(int32_t(packed.names.size()));
    for (size_t i = 0; i < packed.names.size(); ++i)
        Collector::StoreReference(&(*nameArray)[int32_t(i)], Text(packed.names[i]));
    return CreateFromTextureOn(nullptr, texture, size, nameArray, RC::ArrayFrom<TE::Rect>(packed.regions), RC::ArrayFrom<TE::Rect>(packed.sources),
                               RC::ArrayFrom<TE::Vector2>(packed.anchors), RC::ArrayFrom<bool>(packed.turned), packed.width, packed.height);
}

void RegisterRuntimeCollectionBuilder(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = CollectionBuilder;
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
