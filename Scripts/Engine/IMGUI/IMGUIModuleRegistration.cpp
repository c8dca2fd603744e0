/*
 * Calls one Register function for each group of GUI script classes, passing the same module image
 * to all of them in turn. TextEditor's own function, for one, builds the class description scripts
 * see. A new group needs its header included and its call added here.
 */
#include "Scripts/Engine/IMGUI/IMGUIModuleRegistration.h"

#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUI.h"
#include "Scripts/Engine/IMGUI/GUIAutoLayout.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUILayoutEntry.h"
#include "Scripts/Engine/IMGUI/GUILayoutUtility.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUITargetAttribute.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Engine/IMGUI/TextEditor.h"

namespace TrelmEngine
{
void RegisterIMGUIModuleScripts(Tarnix::Image* module)
{
    RegisterEvent(module);
    RegisterGUIContent(module);
    RegisterGUIStyle(module);
    RegisterGUISkin(module);
    RegisterGUIUtility(module);
    RegisterGUIAutoLayout(module);
    RegisterGUILayoutEntries(module);
    RegisterGUILayoutUtility(module);
    RegisterTextEditor(module);
    RegisterGUI(module);
    RegisterGUITargetAttribute(module);
}
} // namespace TrelmEngine
