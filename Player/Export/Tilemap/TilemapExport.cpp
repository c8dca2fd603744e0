/*
 * Adapts four script-side tile map calls to the native Tilemap. Every function first turns the
 * script wrapper into a native reference, then reads the arguments passed by address and forwards
 * them to one Tilemap method. A constant table pairs the functions with their full script
 * signatures, and GetTilemapBindings hands that table out by reference. Nothing here changes at
 * run time.
 */
#include "Player/Export/Tilemap/TilemapExport.h"

#include "Modules/Tilemap/Public/Tilemap.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
    // Each raises for a null or destroyed tile map before it reads an argument. A null asset (or
    // one whose native object is gone) removes the tile.
    void Bind_Tilemap_SetTileAsset_Injected(ScriptingObjectPtr self, const Vector3Int* position, ScriptingObjectPtr asset)
    {
        // Resolving the map in a statement of its own fixes the order: a bad self raises before
        // the position's address is read, even when that address is null.
        Tilemap& tilemap = *ScriptingObjectOfType<Tilemap>(self).GetPtr();
        tilemap.SetTileAsset(Marshalling::ReadInjectedArgument<Vector3Int>(position), Scripting::GetInstanceIDFromScriptWrapper(asset));
    }

    void Bind_Tilemap_RefreshTile_Injected(ScriptingObjectPtr self, const Vector3Int* position)
    {
        Tilemap& tilemap = *ScriptingObjectOfType<Tilemap>(self).GetPtr();
        tilemap.RefreshTileAsset(Marshalling::ReadInjectedArgument<Vector3Int>(position));
    }

    void Bind_Tilemap_SetColor_Injected(ScriptingObjectPtr self, const Vector3Int* position, const ColorRGBAf* color)
    {
        Tilemap& tilemap = *ScriptingObjectOfType<Tilemap>(self).GetPtr();
        tilemap.SetTileColor(Marshalling::ReadInjectedArgument<Vector3Int>(position), Marshalling::ReadInjectedArgument<ColorRGBAf>(color));
    }

    void Bind_Tilemap_ClearAllTiles(ScriptingObjectPtr self)
    {
        ScriptingObjectOfType<Tilemap>(self).GetPtr()->ClearAllTiles();
    }

    // The keys must match the script signatures to the letter, with & marking an argument passed
    // by address, because calls are resolved by the full string.
    const InternalCallBinding kTilemapBindings[] = {
        {"TrelmEngine.Tilemaps.Tilemap::SetTileAsset_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Object)", BindingFunction(&Bind_Tilemap_SetTileAsset_Injected)},
        {"TrelmEngine.Tilemaps.Tilemap::RefreshTile_Injected(TrelmEngine.Vector3Int&)", BindingFunction(&Bind_Tilemap_RefreshTile_Injected)},
        {"TrelmEngine.Tilemaps.Tilemap::SetColor_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Color&)", BindingFunction(&Bind_Tilemap_SetColor_Injected)},
        {"TrelmEngine.Tilemaps.Tilemap::ClearAllTiles()", BindingFunction(&Bind_Tilemap_ClearAllTiles)},
    };

    // The count is taken from the array itself, so a new row needs no second edit.
    const InternalCallBindingTable kTilemapTable = {
        "Runtime/Export/Tilemap/TilemapExport",
        kTilemapBindings,
        sizeof(kTilemapBindings) / sizeof(kTilemapBindings[0]),
    };
}

const InternalCallBindingTable& GetTilemapBindings()
{
    return kTilemapTable;
}
