/*
 * Runs the module's registrations in dependency order. The generator comes last because its
 * methods take the settings, which hold a font, and hand out lists of the vertex and record types;
 * moving a call up can leave a member's type unregistered.
 */
#include "Scripts/Engine/TextRendering/TextRenderingModuleRegistration.h"

#include "Scripts/Engine/TextRendering/CharacterInfo.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextEnums.h"
#include "Scripts/Engine/TextRendering/TextGenerationSettings.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/TextRendering/TextRecords.h"
#include "Scripts/Engine/TextRendering/UIVertex.h"

namespace TrelmEngine
{
void RegisterTextRenderingModule(Tarnix::Image* module)
{
    // Each after the types its members take.
    RegisterTextEnums(module);
    RegisterCharacterInfo(module);
    RegisterUIVertex(module);
    RegisterTextRecords(module);
    RegisterFont(module);
    RegisterTextGenerationSettings(module);
    RegisterTextGenerator(module);
}
} // namespace TrelmEngine
