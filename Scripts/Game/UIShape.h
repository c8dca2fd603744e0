#pragma once
// Game.UIShape, the drawn element of the ui-masks canvas scene: a masked canvas graphic that is
// its rect filled in its colour, or (disc set) the disc inscribed in its rect as a fan of 48
// triangles, so a mask made of it has ink of that shape only.
#include "Scripts/Engine/UI/MaskedGraphic.h"

namespace Game
{
class UIShape : public CanvasUI::MaskedGraphic
{
    TARNIX_CLASS(UIShape, CanvasUI::MaskedGraphic)
public:
    void Ctor();
    void OnPopulateMesh(CanvasUI::VertexHelper* vertices) override;

    static constexpr int32_t kDiscSegments = 48;

    bool disc;
};

void RegisterUIShape(Tarnix::Image* game);
} // namespace Game
