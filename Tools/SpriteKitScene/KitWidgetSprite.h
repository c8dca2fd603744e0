#pragma once
// A widget sprite of the kit scenes: the atlas's named sprite as a UISprite on a game object of
// its own under parent.

#include "Scripts/Engine/Core/Color.h"

class KitSceneBuilder;

namespace TrelmEngine
{
class GameObject;
} // namespace TrelmEngine

namespace Oxbel
{
class UIAtlasAsset;
class UISprite;
} // namespace Oxbel

// At (x, y) in parent, width x height, drawn as type (an Oxbel::SpriteType) at depth in colour.
// Null when the script cannot be added.
Oxbel::UISprite* AddKitWidgetSprite(KitSceneBuilder& builder, TrelmEngine::GameObject* parent, Oxbel::UIAtlasAsset* atlas, const char* name,
                                    const char* sprite, float x, float y, int width, int height, int type, int depth, TrelmEngine::Color colour);
