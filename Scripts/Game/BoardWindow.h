#pragma once
// Game.BoardWindow: the immediate-mode GUI over the board scene (BoardWindowLayout.h). Its
// first GUI pass dresses a skin of its own with the built-in skin textures (the window and
// button backgrounds, sliced by their one-texel frames) and the label's image; every pass shows
// the window in that skin, with the label and a button inside, and keeps the rect the window
// reports (so a drag moves it). What it cannot find it writes to standard output
// ("BoardWindow: no built-in texture GameSkin/window.png") and draws without.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"

namespace TrelmEngine
{
class GUI;
class GUIContent;
class GUISkin;
}

namespace Game
{
class BoardWindow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BoardWindow, TrelmEngine::MonoBehaviour)
public:
    void OnGUI();
    // The window's contents (its callback: the window's ID).
    void DrawWindow(int32_t id);

    TrelmEngine::GUISkin* m_Skin;
    TrelmEngine::GUIContent* m_Label;
    Tarnix::Object* m_Function;
    TrelmEngine::Rect m_WindowRect;
};

void RegisterBoardWindow(Tarnix::Image* game);
} // namespace Game
