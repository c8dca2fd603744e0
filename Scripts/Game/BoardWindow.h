#pragma once
// Game.BoardWindow: the immediate-mode GUI over the board scene (BoardWindowLayout.h). Every
// pass shows the window in the default skin (the built-in skin asset's styles), with the label,
// a text field holding the player's name under it and a button inside, and keeps the rect the
// window reports (so a drag moves it). Each time the name it reads back from the field differs
// it writes it to standard output ("Player name in frame 12: \"Ann\"", the frame count). The
// label's image is a built-in texture; when it cannot find it it writes so to standard output
// ("BoardWindow: no built-in texture GameSkin/box.png") and draws without.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
class GUI;
class GUIContent;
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

    TrelmEngine::GUIContent* m_Label;
    Tarnix::Object* m_Function;
    TrelmEngine::Rect m_WindowRect;
    Tarnix::String* m_PlayerName;
};

void RegisterBoardWindow(Tarnix::Image* game);
} // namespace Game
