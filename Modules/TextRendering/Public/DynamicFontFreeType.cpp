#include "Modules/TextRendering/Public/DynamicFontFreeType.h"

#include "Modules/TextRendering/Public/FreeTypeMemory.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
FT_Library s_Library = nullptr;
const char* const kDynamicFontSource = "Modules/TextRendering/Public/DynamicFontFreeType";
}

void InitializeDynamicFonts()
{
    FT_MemoryRec_ hooks;
    hooks.user = nullptr;
    hooks.alloc = &FreeTypeAllocate;
    hooks.free = &FreeTypeFree;
    hooks.realloc = &FreeTypeReallocate;
    if (InitFreeTypeWithEngineMemory(&s_Library, hooks) != 0)
    {
        s_Library = nullptr;
        DebugStringToFile("Could not initialize FreeType", kDynamicFontSource, __LINE__, LogMode::kError);
    }
    RegisterAllowNameConversion("CharacterInfo", "width", "advance");
}

void CleanupDynamicFonts()
{
    DoneFreeTypeWithEngineMemory(s_Library);
    s_Library = nullptr;
}

FT_LibraryRec_* GetFreeTypeLibrary() { return s_Library; }
