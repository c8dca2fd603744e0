#include "Player/Export/IMGUI/IMGUITestScripts.h"

#include "Modules/IMGUI/GUIState.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace IMGUITest
{
void GUIRecorder::OnGUI()
{
    const std::string label = Scripting::StringToCoreString(reinterpret_cast<ScriptingStringPtr>(m_Label)).c_str();
    GUIState& state = GetGUIState();
    const int64_t type = state.GetCurrentEvent().m_Type;
    s_Calls.push_back(label + ":" + std::to_string(type));
    if (type == 8)
    {
        const auto depth = s_Depths.find(label);
        state.m_Depth = depth != s_Depths.end() ? depth->second : 1;
    }
    if (s_OnGUI)
        s_OnGUI(*this, type);
}

void RegisterIMGUITestScripts()
{
    Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
    Tarnix::ClassBuilder<GUIRecorder>(game, "Game", "GUIRecorder").Field("m_Label", &GUIRecorder::m_Label).Method("OnGUI", &GUIRecorder::OnGUI);
    Tarnix::ClassBuilder<TestContent>(game, "Game", "TestContent")
        .Field("m_Text", &TestContent::m_Text)
        .Field("m_Image", &TestContent::m_Image)
        .Field("m_Tooltip", &TestContent::m_Tooltip);
}
} // namespace IMGUITest
