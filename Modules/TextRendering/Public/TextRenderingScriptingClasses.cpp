/*
 * Finds the module's script classes and its one script method through a single static table, which
 * is built when first asked for, and gives null for an entry while the table is not available.
 */
#include "Modules/TextRendering/Public/TextRenderingScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
typedef ScriptingClassTableEntry E;
// The rows must stay in the order of the Entry enum, whose values index them. Only the font
// callback is marked as required.
const E kEntries[TextRenderingScriptingClasses::kEntryCount] = {
    { E::kClass, false, "TrelmEngine", "CharacterInfo", nullptr },
    { E::kMethod, true, "TrelmEngine", "Font", "InvokeTextureRebuilt_Internal" },
    { E::kClass, false, "TrelmEngine", "TextGenerator", nullptr },
    { E::kClass, false, "TrelmEngine", "UICharInfo", nullptr },
    { E::kClass, false, "TrelmEngine", "UILineInfo", nullptr },
    { E::kClass, false, "TrelmEngine", "UIVertex", nullptr },
};

ScriptingClassTable s_Table("TrelmEngine.TextRenderingModule.dll", "artifacts/iOS/codegenerator/TextRenderingScriptingClasses",
    kEntries, TextRenderingScriptingClasses::kEntryCount, &InitTextRenderingScriptingClasses, &CleanupTextRenderingScriptingClasses);
}

namespace TextRenderingScriptingClasses
{
ScriptingMethodPtr GetMethod(Entry entry)
{
    return s_Table.Get() != nullptr ? s_Table.GetMethod(entry) : nullptr;
}

ScriptingClassPtr GetClass(Entry entry)
{
    return s_Table.Get() != nullptr ? s_Table.GetClass(entry) : nullptr;
}
}

ScriptingClassTable& GetTextRenderingScriptingClasses()
{
    // Called for its effect: it builds the table if that is possible by now. The table is returned
    // either way.
    s_Table.Get();
    return s_Table;
}

void InitTextRenderingScriptingClasses()
{
    s_Table.Build();
}

void CleanupTextRenderingScriptingClasses()
{
    s_Table.Free();
}
