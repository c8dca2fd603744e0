#pragma once
// Widgets of the kit's tests ("OxbelTests" of the game image): a widget that fills one quad of
// its drawn rectangle in its colour (texture coordinates 0..1) and counts its fills.
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace OxbelTest
{
class QuadTestWidget : public Oxbel::UIWidget
{
    TARNIX_CLASS(QuadTestWidget, Oxbel::UIWidget)
public:
    void OnFill(Tarnix::List<TrelmEngine::Vector3>* verts, Tarnix::List<TrelmEngine::Vector2>* uvs, Tarnix::List<TrelmEngine::Color>* cols) override;

    // Every fill of every quad widget so far.
    static inline int32_t fills = 0;
};

// A quad widget that destroys its victim (at once) when made pixel perfect.
class TreeDestroyingWidget : public QuadTestWidget
{
    TARNIX_CLASS(TreeDestroyingWidget, QuadTestWidget)
public:
    void MakePixelPerfect() override;

    TrelmEngine::GameObject* victim;
};

void RegisterWidgetTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
