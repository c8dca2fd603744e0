#pragma once
// The lit scenes: the lit scene's layout (LitSceneLayout.h) as the player's first scene, one
// row a variant (WritePlayerData <data> --lit-scene <variant>): "forward" (one per-pixel light
// a draw) and "vertex-lit" (every light through the shader's vertex-lit fallback). Each row is
// a kit scene (Tools/SpriteKitScene/KitScene.h), written and probed the same way.

#include <string>

struct KitScene;

// The variant of that name, or null.
const KitScene* FindLitScene(const char* name);
// The names in table order, separated by ", ".
std::string LitSceneNames();
