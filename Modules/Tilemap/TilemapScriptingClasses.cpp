#include "Modules/Tilemap/TilemapScriptingClasses.h"

#include "Modules/Tilemap/TilemapScripting.h"
#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
    const char* const kNamespace = "TrelmEngine.Tilemaps";
    typedef ScriptingClassTableEntry E;
    const E kEntries[TilemapScriptingClasses::kEntryCount] = {
        { E::kClass, false, kNamespace, "ITilemap", nullptr },
        { E::kMethod, false, kNamespace, "ITilemap", "CreateInstance" },
        { E::kClass, false, kNamespace, "Tile", nullptr },
        { E::kClass, false, kNamespace, "TileAnimationData", nullptr },
        { E::kClass, false, kNamespace, "TileBase", nullptr },
        { E::kMethod, false, kNamespace, "TileBase", "GetTileAnimationData" },
        { E::kMethod, false, kNamespace, "TileBase", "StartUp" },
        { E::kMethod, false, kNamespace, "TileBase", "GetTileData" },
        { E::kMethod, false, kNamespace, "TileBase", "RefreshTile" },
        { E::kClass, false, kNamespace, "TileData", nullptr },
    };

    void BuildTable();
    // The script objects the module keeps go with the classes they are made of.
    void FreeTable();

    ScriptingClassTable s_Table("TrelmEngine.TilemapModule.dll", "Modules/Tilemap/TilemapScriptingClasses", kEntries,
                                TilemapScriptingClasses::kEntryCount, &BuildTable, &FreeTable);

    void BuildTable()
    {
        s_Table.Build();
    }

    void FreeTable()
    {
        TilemapScripting::ClearITilemapCache();
        s_Table.Free();
    }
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
