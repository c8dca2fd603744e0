/*
 * Sets up the tile map's settings objects with their defaults, answers lookups on them and makes
 * the types known to the script runtime. Layer settings are made lazily: GetLayerInfos asks
 * NumLayers, which falls back to InitLayers when the list is null or empty, so a caller gets at
 * least one layer. Sprite info has no such fallback, and a missing entry is a null result.
 * References kept in object fields are written through Collector::StoreReference, and a new
 * reference field should be set the same way.
 */
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/tilemap/TileMapTexts.h"

namespace Pennaro
{
using Tarnix::Collector;

void pnroTileLayerInfo::Ctor()
{
    useColor = true;
    generateCollider = true;
    // A setting made through New starts at depth 0.1; only the default layer from InitLayers is
    // put back to 0.
    z = 0.1f;
    Collector::StoreReference(&sortingLayerName, Tarnix::String::Empty());
}

pnroTileLayerInfo* pnroTileLayerInfo::New()
{
    auto* info = static_cast<pnroTileLayerInfo*>(StaticClass()->NewObject());
    // Ctor is called by hand here, so the defaults are in place before the caller sees the object.
    info->Ctor();
    return info;
}

void pnroTileInfo::Ctor()
{
    Collector::StoreReference(&textValue, Tarnix::String::Empty());
}

void pnroTileMapData::Ctor()
{
    Collector::StoreReference(&tilePrefabs, Tarnix::List<TE::GameObject*>::New());
    Collector::StoreReference(&tileInfo, Tarnix::List<pnroTileInfo*>::New());
    Collector::StoreReference(&layerInfos, Tarnix::List<pnroTileLayerInfo*>::New());
}

int32_t pnroTileMapData::NumLayers()
{
    // A list that was set to null after Ctor is handled like an empty one, and the Count below
    // then reads the list InitLayers has just stored.
    if (layerInfos == nullptr || layerInfos->Count() == 0)
        InitLayers();
    return layerInfos->Count();
}

void pnroTileMapData::InitLayers()
{
    pnroTileLayerInfo* info = pnroTileLayerInfo::New();
    Collector::StoreReference(&info->name, Tarnix::String::New(kDefaultLayerName));
    info->hash = kDefaultLayerHash;
    info->z = 0.0f;
    auto* infos = Tarnix::List<pnroTileLayerInfo*>::New(1);
    infos->Add(info);
    // The list is stored only once it holds its layer. It replaces whatever list was there, so
    // settings in the old one are no longer part of the data.
    Collector::StoreReference(&layerInfos, infos);
}

Tarnix::ArrayOf<pnroTileLayerInfo*>* pnroTileMapData::GetLayerInfos()
{
    const int32_t count = NumLayers();
    auto* copy = Tarnix::ArrayOf<pnroTileLayerInfo*>::New(count);
    // Only the array is new. Its elements are the same setting objects, so changing a field
    // through the copy changes the map data too.
    for (int32_t i = 0; i < count; ++i)
        Collector::StoreReference(&(*copy)[i], (*layerInfos)[i]);
    return copy;
}

pnroTileInfo* pnroTileMapData::GetTileInfoForSprite(int32_t id)
{
    // The null test has to come before Count. With 4 entries, ids 0 to 3 pass and 4 gives null.
    if (id < 0 || tileInfo == nullptr || id >= tileInfo->Count())
        return nullptr;
    return (*tileInfo)[id];
}

void pnroTileMapData::GetTileOffset(float& x, float& y)
{
    x = tileType == pnroTileType::Isometric ? 0.5f : 0.0f;
    y = 0.0f;
}

void RegisterTileMapData(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<pnroTileType>(game, "", "pnroTileType");
    ClassBuilder<pnroTileColorMode>(game, "", "pnroTileColorMode");
    ClassBuilder<pnroTileSortMethod>(game, "", "pnroTileSortMethod");
    using Info = pnroTileLayerInfo;
    ClassBuilder<Info>(game, "", "pnroTileLayerInfo", kRecord)
        .Field("name", &Info::name)
        .Field("hash", &Info::hash)
        .Field("useColor", &Info::useColor)
        .Field("generateCollider", &Info::generateCollider)
        .Field("z", &Info::z)
        .Field("objectLayer", &Info::objectLayer)
        .Field("sortingLayerName", &Info::sortingLayerName)
        .Field("sortingOrder", &Info::sortingOrder)
        .Field("skipMeshGeneration", &Info::skipMeshGeneration)
        .Field("physicMaterial", &Info::physicMaterial)
        .Field("physicsMaterial2D", &Info::physicsMaterial2D)
        .Constructor<&Info::Ctor>();
    ClassBuilder<pnroTileInfo>(game, "", "pnroTileInfo", kRecord)
        .Field("textValue", &pnroTileInfo::textValue)
        .Field("intValue", &pnroTileInfo::intValue)
        .Field("floatValue", &pnroTileInfo::floatValue)
        .Field("addPrefabPosition", &pnroTileInfo::addPrefabPosition)
        .Constructor<&pnroTileInfo::Ctor>();
    using Self = pnroTileMapData;
    // Out(0) and Out(1) at the end of the chain mark x and y of GetTileOffset, the method
    // registered just before them, so a new Method must not be put between.
    ClassBuilder<Self>(game, "", "pnroTileMapData")
        .Field("tileSize", &Self::tileSize)
        .Field("tileOrigin", &Self::tileOrigin)
        .Field("tileType", &Self::tileType)
        .Field("colorMode", &Self::colorMode)
        .Field("sortMethod", &Self::sortMethod)
        .Field("generateSecondUvs", &Self::generateSecondUvs)
        .Field("layersFixedZ", &Self::layersFixedZ)
        .Field("useSortingLayers", &Self::useSortingLayers)
        .Field("tilePrefabs", &Self::tilePrefabs)
        .Field("tileInfo", &Self::tileInfo)
        .Field("layerInfos", &Self::layerInfos)
        .Constructor<&Self::Ctor>()
        .Method("NumLayers", &Self::NumLayers)
        .Method("InitLayers", &Self::InitLayers)
        .Method("GetLayerInfos", &Self::GetLayerInfos)
        .Method("GetTileInfoForSprite", &Self::GetTileInfoForSprite)
        .Method("get_tileInfo", &Self::get_tileInfo, RH::kAccessor)
        .Method("GetTileOffset", &Self::GetTileOffset)
        .Out(0)
        .Out(1);
}
} // namespace Pennaro
