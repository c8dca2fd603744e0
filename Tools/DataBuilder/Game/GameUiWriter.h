#pragma once
// The game scenes' UI parts, written over the kit scene builder with the widget kit's and the
// game's classes: the UI atlas and the font baked from DejaVu Sans (and the flag sprites among
// the resources), a UI camera with its event camera and a root of the design screen, and the
// widgets the screens are made of: nodes, sprites, labels, pictures, buttons whose click list
// names their handler, popups with their panel and tweeners, and ranking rows.
#include "Tools/DataBuilder/Game/GameBoardUi.h"

#include <string>

namespace Tarnix
{
class String;
}

namespace Oxbel
{
class UIAtlasAsset;
class UIFontAsset;
class UILabel;
class UISprite;
class UITexture;
} // namespace Oxbel

namespace TrelmEngine
{
class GameObject;
class MonoBehaviour;
class Shader;
class Texture2D;
} // namespace TrelmEngine

namespace Game
{
class MessagePopup;
class ModeLeaderboardRow;
class PopupPanel;
} // namespace Game

namespace GameBoard
{
class UiWriter
{
public:
    UiWriter(KitSceneBuilder& builder, std::string& error) : b(builder), error(error) {}

    // The atlas, the font and the flags; without withFlags only the default flag's texture (the
    // flags' resources belong to one scene of the data).
    bool Assets(DataFolderWriter& writer, const char* assetFile, Made& made, bool withFlags = true);
    // The UI camera (the UI layer over what is below, depth 1) and the root, at x; false with
    // error.
    bool CameraAndRoot(float x);
    TrelmEngine::GameObject* Node(const char* name, float x, float y, TrelmEngine::GameObject* parent);
    Oxbel::UISprite* Sprite(TrelmEngine::GameObject* parent, const char* name, const char* sprite, const UiBox& box, int depth);
    Oxbel::UILabel* Label(TrelmEngine::GameObject* parent, const char* name, const char* text, const UiBox& box, int depth);
    Oxbel::UITexture* Picture(TrelmEngine::GameObject* parent, const char* name, const UiBox& box, int depth);
    // A button of the sprite with a caption or an icon, clicking the target's method.
    TrelmEngine::GameObject* Button(TrelmEngine::GameObject* parent, const char* name, const char* caption, const char* icon, const UiBox& box, int depth,
                                    TrelmEngine::MonoBehaviour* target, const char* method);
    // The pressed tint of an object whose own script takes the click: the kit sends "OnClick" to
    // every script of the tapped object, so a click list naming it too would run it twice.
    bool PressTint(TrelmEngine::GameObject* object);
    // A popup's root (a panel of its depth with the alpha tweener over the dimmed backdrop, which
    // takes the taps below it) and its window (the scale or move tweener), both hidden; the panel
    // on the holder.
    struct Popup
    {
        TrelmEngine::GameObject* holder;
        TrelmEngine::GameObject* window;
        Game::PopupPanel* panel;
    };
    Popup AddPopup(const char* name, int depth, bool moves, int windowHeight);
    // The message popup of depth on the message script: title, message (messageWidth wide), yes and
    // no laid out by a grid. False when a part cannot be made.
    bool AddMessagePopup(Game::MessagePopup* message, int depth, int messageWidth);
    Game::ModeLeaderboardRow* Row(TrelmEngine::GameObject* parent, const char* name, float y, int depth);

    KitSceneBuilder& b;
    std::string& error;
    TrelmEngine::GameObject* root = nullptr;
    Oxbel::UIAtlasAsset* atlas = nullptr;
    Oxbel::UIFontAsset* font = nullptr;
    TrelmEngine::Texture2D* defaultFlag = nullptr;
    TrelmEngine::Shader* widgetShader = nullptr;
};

Tarnix::String* UiText(const char* text);
} // namespace GameBoard
