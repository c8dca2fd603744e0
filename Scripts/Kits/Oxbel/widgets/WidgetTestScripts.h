#pragma once
// Widgets of the kit's tests ("OxbelTests" of the game image): a widget that fills one quad of
// its drawn rectangle in its colour (texture coordinates 0..1) and counts its fills.
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <string>
#include <vector>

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

// A widget whose named methods say so in one shared list: "Start" is private, "Update" raises
// when asked to.
class NamedMethodsWidget : public QuadTestWidget
{
    TARNIX_CLASS(NamedMethodsWidget, QuadTestWidget)
public:
    void Start(); // registered private
    void Update();
    bool raises;
    static inline std::vector<std::string> heard;
};

// A plain object whose method hears of new widgets: it counts them, keeps the last and, when
// asked, destroys it.
class WidgetHearer : public Tarnix::Object
{
    TARNIX_CLASS(WidgetHearer, Tarnix::Object)
public:
    static WidgetHearer* New();
    void Heard(QuadTestWidget* widget);
    int32_t heard;
    QuadTestWidget* last;
    bool destroys;
};
void RegisterWidgetTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
