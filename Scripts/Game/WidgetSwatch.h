#pragma once
// Game.WidgetSwatch, the widget of the widget kit's panel scene: one quad over its drawn
// rectangle in its colour, the whole page under it (texture coordinates 0..1).
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Game
{
class WidgetSwatch : public Oxbel::UIWidget
{
    TARNIX_CLASS(WidgetSwatch, Oxbel::UIWidget)
public:
    void OnFill(Tarnix::List<TrelmEngine::Vector3>* verts, Tarnix::List<TrelmEngine::Vector2>* uvs, Tarnix::List<TrelmEngine::Color>* cols) override;
};

void RegisterWidgetSwatch(Tarnix::Image* game);
} // namespace Game
