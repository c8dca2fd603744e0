/*
 * Ties the tile map's script classes and methods to one static table, which is handed Init and
 * Cleanup as its callbacks. GetClass and GetMethod ask the table's Get on each call and answer
 * null when it yields nothing, so callers must check. Init builds the table; Cleanup drops the
 * cached ITilemap instance, then frees it.
 */
#include "Modules/Tilemap/TilemapScriptingClasses.h"

#include "Modules/Tilemap/TilemapScripting.h"
#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
    const char* const kNamespace = "TrelmEngine.Tilemaps";
    typedef ScriptingClassTableEntry E;
    // Rows follow the order of enum Entry, whose enumerators go to the table unchanged: kTileBase
    // is 4, and row 4, counted from 0, is the TileBase class. Add or move a row in both places
    // together.
    const E kEntries[TilemapScriptingClasses::kEntryCount] = {
        { E::kClass, true, kNamespace, "ITilemap", nullptr },
        { E::kMethod, true, kNamespace, "ITilemap", "CreateInstance" },
        { E::kClass, true, kNamespace, "Tile", nullptr },
        { E::kClass, true, kNamespace, "TileAnimationData", nullptr },
        { E::kClass, true, kNamespace, "TileBase", nullptr },
        { E::kMethod, true, kNamespace, "TileBase", "GetTileAnimationData" },
        { E::kMethod, true, kNamespace, "TileBase", "StartUp" },
        { E::kMethod, true, kNamespace, "TileBase", "GetTileData" },
        { E::kMethod, true, kNamespace, "TileBase", "RefreshTile" },
        { E::kClass, true, kNamespace, "TileData", nullptr },
    };

    ScriptingClassTable s_Table("TrelmEngine.TilemapModule.dll", "artifacts/iOS/codegenerator/TilemapScriptingClasses", kEntries,
                                TilemapScriptingClasses::kEntryCount, &InitTilemapScriptingClasses, &CleanupTilemapScriptingClasses);
}

namespace TilemapScriptingClasses
{
    ScriptingClassPtr GetClass(Entry entry)
    {
        return s_Table.Get() != nullptr ? s_Table.GetClass(entry) : nullptr;
    }

    ScriptingMethodPtr GetMethod(Entry entry)
    {
        return s_Table.Get() != nullptr ? s_Table.GetMethod(entry) : nullptr;
    }
}

ScriptingClassTable& GetTilemapScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

void InitTilemapScriptingClasses()
{
    s_Table.Build();
}

// The script objects the module keeps go with the classes they are made of.
void CleanupTilemapScriptingClasses()
{
    TilemapScripting::ClearITilemapCache();
    s_Table.Free();
}
