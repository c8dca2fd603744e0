/*
 * Describes the module to the engine in one descriptor, whose functions register its types, load
 * and unload it, report its interface and collect old text meshes as a frame starts.
 */
#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/TextMesh.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
    const void* InterfaceSlot()
    {
        // Null while the module is not loaded, since loading sets the interface and unloading
        // clears it.
        return GetITextRendering();
    }
}

const ModuleDescriptor kTextRenderingModule = {.name = "TextRendering",
                                               .linkedRank = 7,
                                               .registerTypes = &RegisterTextRenderingTypes,
                                               .load = &LoadTextRenderingModule,
                                               .unload = &UnloadTextRenderingModule,
                                               .interfaceSlot = &InterfaceSlot,
                                               .frameStarted = &CollectTextMeshes};

void RegisterTextRenderingTypes()
{
    TypeRegistration font = MakeObjectTypeRegistration<TextRendering::Font>("Font", "", "TextRendering", 128);
    // The hooks must be set before RegisterType is given the registration, so that the FreeType
    // start and stop belong to the Font class.
    font.initCallback = &InitializeDynamicFonts;
    font.cleanupCallback = &CleanupDynamicFonts;
    GetTypeManager().RegisterType(font);
    TextRendering::TextMesh::RegisterClass();
}
