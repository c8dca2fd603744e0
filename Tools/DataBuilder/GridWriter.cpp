/*
 * Checks the settings before touching the game object, so a refusal leaves it as it was. Only then
 * is the Grid component added and given its four values, one setter at a time. Both the check and
 * the component factory report through the same log message, and the caller gets null either way.
 */
#include "Tools/DataBuilder/GridWriter.h"

#include "Modules/Grid/Public/CellLayout.h"
#include "Modules/Grid/Public/Grid.h"
#include "Modules/Grid/Public/GridSwizzle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdio>
#include <functional>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/GridWriter.cpp"

core::string CheckGridSettings(const GridSettings& s)
{
    char text[160];
    if (!CellLayouts::IsValid(s.cellLayout))
    {
        snprintf(text, sizeof(text), "the cell layout %d is not 0 to %d", s.cellLayout, CellLayouts::kCount - 1);
        return core::string(text);
    }
    // The unsigned cast lets one comparison refuse both ends: -1 becomes 4294967295, which is
    // above the count.
    if (uint32_t(s.cellSwizzle) >= uint32_t(GridSwizzle::kCount))
    {
        snprintf(text, sizeof(text), "the cell swizzle %d is not 0 to %d", s.cellSwizzle, GridSwizzle::kCount - 1);
        return core::string(text);
    }
    // IsFinite comes first because a NaN compares false with "< 0" and would pass the other tests.
    if (!IsFinite(s.cellSize) || s.cellSize.x < 0.0f || s.cellSize.y < 0.0f || s.cellSize.z < 0.0f)
        return core::string("the cell size must be finite and not negative");
    // A negative gap may cancel a cell entirely but not exceed it: with size 0.5, a gap of -0.5
    // passes and -0.75 is refused.
    if (!IsFinite(s.cellGap) || s.cellGap.x < -s.cellSize.x || s.cellGap.y < -s.cellSize.y || s.cellGap.z < -s.cellSize.z)
        return core::string("the cell gap must be finite and no less than minus the cell size");
    if (s.cellLayout == GridLayout::kHexagon && s.cellGap != Vector3f(0.0f, 0.0f, 0.0f))
        return core::string("a hexagon grid takes no cell gap");
    return core::string();
}

Grid* AddGrid(GameObject& gameObject, const GridSettings& settings)
{
    const core::string refused = CheckGridSettings(settings);
    if (!refused.empty())
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The grid of '%s' is not written: %s",
            gameObject.GetName(), refused.c_str());
        return nullptr;
    }
    core::string error;
    Grid* grid = static_cast<Grid*>(GameObjectUtility::AddComponent(gameObject, Grid::GetTypeStatic(), nullptr, &error));
    if (grid == nullptr)
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The grid of '%s' is not written: %s",
            gameObject.GetName(), error.c_str());
        return nullptr;
    }
    // Each setter sends the grid's change notice, whose receivers may destroy the grid and its
    // game object: the grid is looked up again before each next step.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    // Copied while the game object surely exists, since the message below may be logged after it
    // is gone.
    const core::string name = gameObject.GetName();
    const int32_t gridID = grid->GetInstanceID();
    // The size goes before the gap, whose lower bound depends on it.
    const std::function<void()> steps[] = {
        [&] { grid->SetCellSize(settings.cellSize); },
        [&] { grid->SetCellGap(settings.cellGap); },
        [&] { grid->SetCellLayout(settings.cellLayout); },
        [&] { grid->SetCellSwizzle(settings.cellSwizzle); },
    };
    for (const std::function<void()>& step : steps)
    {
        step();
        if (!Object::StillExists(gridID, grid))
        {
            TRELM_ERROR_OBJECT(gameObjectID, "The grid of '%s' is not written: a receiver of its change notice destroyed it", name.c_str());
            return nullptr;
        }
    }
    return grid;
}
