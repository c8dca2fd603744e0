#pragma once
// The grid of a scene's game object, as the data builder writes it: a Grid component made with
// the stored values (a board's cell size, say), which the scene file then takes with the game
// object. Values the grid would repair on load or change in a setter are refused, so what is
// written is what the player reads. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class GameObject;
class Grid;

struct GridSettings
{
    Vector3f cellSize = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f cellGap = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t cellLayout = 0;  // 0 Rectangle, 1 Hexagon, 2 Isometric, 3 IsometricZAsY
    int32_t cellSwizzle = 0; // 0 XYZ .. 5 ZYX
};

// Empty when the grid keeps the settings as they are; else why it would not.
core::string CheckGridSettings(const GridSettings& settings);
// The game object's new grid with the settings; null (logged, nothing added) when they are
// refused or the game object takes no grid, and null (logged) when a receiver of the grid's
// change notice destroys it while it is set up.
Grid* AddGrid(GameObject& gameObject, const GridSettings& settings);
