#pragma once
// The axis a scrollable area or a scrollbar moves along, and the conversion of an item's last
// touch into a world point through the UI camera that sees the item. Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroUIItem;

enum class pnroScrollAxis : int32_t
{
    Horizontal = 0,
    Vertical = 1,
};
TARNIX_ENUM(pnroScrollAxis)

// The item's last touch on the screen, at the item's depth, as a world point; the item's own
// position when no UI camera sees it (the manager has logged that).
TE::Vector3 TouchWorldPoint(pnroUIItem* item);

void RegisterScrollAxis(Tarnix::Image* game);
} // namespace Pennaro
