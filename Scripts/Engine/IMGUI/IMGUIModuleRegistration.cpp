#include "Scripts/Engine/IMGUI/IMGUIModuleRegistration.h"

#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"

namespace TrelmEngine
{
void RegisterIMGUIModuleScripts(Tarnix::Image* module)
{
    RegisterEvent(module);
    RegisterGUIContent(module);
}
} // namespace TrelmEngine
