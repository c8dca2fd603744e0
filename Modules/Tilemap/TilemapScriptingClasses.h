#pragma once
// The tile-map module's script classes and methods, from "TrelmEngine.TilemapModule.dll"
// (namespace "TrelmEngine.Tilemaps"), looked up once per script-runtime start. Every entry is
// required (reported when the module's image lacks it); a build without the module's script
// image has no script tile assets, and its tile maps answer every asset callback with "no
// data". Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace TilemapScriptingClasses
{
    enum Entry
    {
        kITilemap,
        kITilemapCreateInstance,
        kTile,
        kTileAnimationData,
        kTileBase,
        kTileBaseGetTileAnimationData,
        kTileBaseStartUp,
        kTileBaseGetTileData,
        kTileBaseRefreshTile,
        kTileData,
        kEntryCount
    };
    // Null while scripting has not started or the entry is missing.
    ScriptingClassPtr GetClass(Entry entry);
    ScriptingMethodPtr GetMethod(Entry entry);
}

class ScriptingClassTable;
// The table itself (built on first use on the main thread once scripting runs).
ScriptingClassTable& GetTilemapScriptingClasses();
void InitTilemapScriptingClasses();
void CleanupTilemapScriptingClasses();
