#pragma once
// Helpers of the widget kit scenes: the camera they look through, a texel's colour, the atlas's
// named sprite as a UISprite on a game object of its own under parent, and a plain coloured
// swatch widget the same way.

#include "Scripts/Engine/Core/Color.h"
#include "Tools/SpriteKitScene/KitScene.h"

class KitSceneBuilder;

namespace TrelmEngine
{
class GameObject;
class Material;
} // namespace TrelmEngine

namespace Game
{
class WidgetSwatch;
} // namespace Game

namespace Oxbel
{
class UIAtlasAsset;
class UISprite;
} // namespace Oxbel

// The scene's camera, "Camera" at z -10: orthographic of size 1, cleared to background.
TrelmEngine::GameObject* AddKitWidgetCamera(KitSceneBuilder& builder, KitTexel background);

inline TrelmEngine::Color KitColour(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

// At (x, y) in parent, width x height, drawn as type (an Oxbel::SpriteType) at depth in colour.
// Null when the script cannot be added.
Oxbel::UISprite* AddKitWidgetSprite(KitSceneBuilder& builder, TrelmEngine::GameObject* parent, Oxbel::UIAtlasAsset* atlas, const char* name,
                                    const char* sprite, float x, float y, int width, int height, int type, int depth, TrelmEngine::Color colour);

// A Game::WidgetSwatch at (x, y) in parent, width x height, at depth in colour with material.
// Null when the script cannot be added.
Game::WidgetSwatch* AddKitWidgetSwatch(KitSceneBuilder& builder, TrelmEngine::GameObject* parent, const char* name, float x, float y, int width, int height,
                                       TrelmEngine::Color colour, int depth, TrelmEngine::Material* material);
