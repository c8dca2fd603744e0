#pragma once
// Game.MouseRecorder, the mouse message tests' behaviour: records "<object> <message>" for each
// mouse message it receives and runs the hook (which may destroy anything) after recording.
// MouseTestElement: a native GUI element over one rectangle of pixels, the same for every
// element, that draws nothing.
#include "Runtime/Rendering/Cameras/GUIElement.h"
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

class MouseTestElement final : public ::GUIElement
{
    TRELM_DECLARE_OBJECT_CLASS(MouseTestElement, ::GUIElement)
public:
    explicit MouseTestElement(MemLabelId label) : ::GUIElement(label) {}
    void RenderGUIElement(const Rectf&, ShaderPassContext&) override {}
    Rectf GetScreenRect(const Rectf&) override { return s_Rect; }

    static inline Rectf s_Rect{40.0f, 30.0f, 60.0f, 40.0f};

protected:
    ~MouseTestElement() override {}
};
} // namespace SendMouseEventsTesting
