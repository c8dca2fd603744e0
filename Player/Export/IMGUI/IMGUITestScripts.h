#pragma once
// The GUI dispatch tests' behaviour script, in the game image: Game.GUIRecorder, whose OnGUI
// records "<label>:<event type>" and sets the GUI depth from its label during Layout, then runs
// the hook (which may use the event, raise or destroy anything); and a stand-in of the script
// GUIContent's fields.

#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace IMGUITest
{
class GUIRecorder : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(GUIRecorder, TrelmEngine::MonoBehaviour)
public:
    void OnGUI();

    Tarnix::String* m_Label;

    static inline std::vector<std::string> s_Calls;
    // The depth each label declares in Layout (1 when not listed).
    static inline std::map<std::string, int32_t> s_Depths;
    static inline std::function<void(GUIRecorder&, int64_t type)> s_OnGUI;
};

// Game.TestContent: the fields a script GUIContent has.
class TestContent : public Tarnix::Object
{
    TARNIX_CLASS(TestContent, Tarnix::Object)
public:
    Tarnix::String* m_Text;
    Tarnix::Object* m_Image;
    Tarnix::String* m_Tooltip;
};

void RegisterIMGUITestScripts();
} // namespace IMGUITest
