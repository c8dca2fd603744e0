#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

const ModuleDescriptor kTextRenderingModule = {.name = "TextRendering", .registerTypes = &RegisterTextRenderingTypes};

void RegisterTextRenderingTypes()
{
    TypeRegistration font = MakeObjectTypeRegistration<TextRendering::Font>("Font", "", "TextRendering", 128);
    font.initCallback = &InitializeDynamicFonts;
    font.cleanupCallback = &CleanupDynamicFonts;
    GetTypeManager().RegisterType(font);
}
