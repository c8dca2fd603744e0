#pragma once
// IPieceLook: what shows a piece, told its link direction code (0 single, 1 to 4 linked, 5
// monster) and its colour key. Script interfaces are metadata only, never C++ bases, so the
// looks derive from PieceLookBase, which declares IPieceLook and dispatches SetLook virtually:
// the game's PieceLook and the tests' recording look. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Game
{
struct IPieceLook
{
    TARNIX_INTERFACE(IPieceLook)
};

class PieceLookBase : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(PieceLookBase, TrelmEngine::MonoBehaviour)
public:
    virtual void SetLook(int32_t code, Tarnix::String* colourKey);
};

void RegisterPieceLookBase(Tarnix::Image* game);
} // namespace Game
