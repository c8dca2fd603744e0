#pragma once
// The GUI dispatch tests' behaviour script, in the game image: Game.GUIRecorder, whose OnGUI
// records "<label>:<event type>" and sets the GUI depth from its label during Layout, then runs
// the hook (which may use the event or destroy anything).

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

void RegisterIMGUITestScripts();
} // namespace IMGUITest
