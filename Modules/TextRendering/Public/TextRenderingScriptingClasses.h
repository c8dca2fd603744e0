#pragma once
// The text rendering module's script classes and methods, from
// "TrelmEngine.TextRenderingModule.dll" (namespace "TrelmEngine"), looked up once per
// script-runtime start. Only the font-texture callback is required: without the module's
// script image no script code hears of rebuilt font textures, and the text generator's lists
// cannot grow. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace TextRenderingScriptingClasses
{
enum Entry
{
    kCharacterInfo,
    kFontInvokeTextureRebuilt,
    kTextGenerator,
    kUICharInfo,
    kUILineInfo,
    kUIVertex,
    kEntryCount
};
// Null while scripting has not started or the entry is missing.
ScriptingMethodPtr GetMethod(Entry entry);
ScriptingClassPtr GetClass(Entry entry);
}

class ScriptingClassTable;
// The table itself (built on first use on the main thread once scripting runs).
ScriptingClassTable& GetTextRenderingScriptingClasses();
void InitTextRenderingScriptingClasses();
void CleanupTextRenderingScriptingClasses();
