#pragma once
// Game.MouseRecorder, the mouse message tests' behaviour: records "<object> <message>" for each
// mouse message it receives and runs the hook (which may destroy anything) after recording.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <functional>
#include <string>
#include <vector>

namespace SendMouseEventsTesting
{
class MouseRecorder : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(MouseRecorder, TrelmEngine::MonoBehaviour)
public:
    void OnMouseDown() { Record("OnMouseDown"); }
    void OnMouseUpAsButton() { Record("OnMouseUpAsButton"); }
    void OnMouseUp() { Record("OnMouseUp"); }
    void OnMouseDrag() { Record("OnMouseDrag"); }
    void OnMouseOver() { Record("OnMouseOver"); }
    void OnMouseExit() { Record("OnMouseExit"); }
    void OnMouseEnter() { Record("OnMouseEnter"); }

    static inline std::vector<std::string> s_Received;
    static inline std::function<void(MouseRecorder&, const std::string& message)> s_Hook;

private:
    void Record(const char* message);
};

// Into the game image, once.
void RegisterMouseRecorder();
} // namespace SendMouseEventsTesting
