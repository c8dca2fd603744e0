#pragma once
// The kit's GUIDs and the engine's Hash128 are the same 16 bytes: values read from the scene
// mapping's "inputSystemHash" are kit GUIDs.

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstring>

inline Hash128 KitGuidToHash(const Geo::GeoGuid& guid)
{
    static_assert(sizeof(Hash128) == sizeof(Geo::GeoGuid), "the same 16 bytes");
    Hash128 hash;
    memcpy(static_cast<void*>(&hash), &guid, sizeof(hash)); // the same 16 bytes, byte for byte
    return hash;
}

inline Geo::GeoGuid HashToKitGuid(const Hash128& hash)
{
    Geo::GeoGuid guid;
    memcpy(static_cast<void*>(&guid), &hash, sizeof(guid));
    return guid;
}
