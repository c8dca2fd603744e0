#pragma once
// Game.MouseProbe, the mouse-events scene's behaviour: prints each mouse message its object
// receives as "mouse: <frame> <object> <message>" (the frame count of Time). With a window of
// some width (GUI points, y down from the screen's upper left), its OnGUI shows an immediate-mode
// GUI window there that uses every press inside it and prints "mouse: <frame> <object> window
// used": the GUI then tells the mouse events it used the mouse, and their next pass tests no hit.
// On a camera's object its Start gives the camera cameraEventMask (a camera's event mask is not
// stored).
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Game
{
class MouseProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(MouseProbe, TrelmEngine::MonoBehaviour)
public:
    void OnMouseDown() { Print("OnMouseDown"); }
    void OnMouseUpAsButton() { Print("OnMouseUpAsButton"); }
    void OnMouseUp() { Print("OnMouseUp"); }
    void OnMouseDrag() { Print("OnMouseDrag"); }
    void OnMouseOver() { Print("OnMouseOver"); }
    void OnMouseExit() { Print("OnMouseExit"); }
    void OnMouseEnter() { Print("OnMouseEnter"); }
    void Start();
    void OnGUI();
    // The window's contents (its callback: the window's ID).
    void DrawWindow(int32_t id);

    int32_t cameraEventMask;
    TrelmEngine::Rect window;
    Tarnix::Object* m_Function;

private:
    void Print(const char* what);
};

void RegisterMouseProbe(Tarnix::Image* game);
} // namespace Game
