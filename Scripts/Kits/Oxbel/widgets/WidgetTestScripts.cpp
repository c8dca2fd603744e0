/*
 * Supplies the script classes that the widget tests drive and registers them with the game image
 * under the namespace OxbelTests. They leave traces a test can read afterwards: a fill count, a
 * list of messages, and the last widget heard of. RegisterWidgetTestScripts binds the named fields
 * and methods.
 */
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"

namespace OxbelTest
{
void QuadTestWidget::OnFill(Tarnix::List<TrelmEngine::Vector3>* verts, Tarnix::List<TrelmEngine::Vector2>* uvs, Tarnix::List<TrelmEngine::Color>* cols)
{
    // The counter is static and nothing here resets it, so compare it before and after a step.
    ++fills;
    const TrelmEngine::Vector4 d = GetDrawingDimensions();
    // Corners go bottom left, top left, top right, bottom right; the texture coordinates and the
    // four colours must match them one for one.
    verts->Add({d.x, d.y, 0});
    verts->Add({d.x, d.w, 0});
    verts->Add({d.z, d.w, 0});
    verts->Add({d.z, d.y, 0});
    uvs->Add({0, 0});
    uvs->Add({0, 1});
    uvs->Add({1, 1});
    uvs->Add({1, 0});
    for (int32_t i = 0; i < 4; ++i)
        cols->Add(color);
}

void TreeDestroyingWidget::MakePixelPerfect()
{
    // The victim is gone before this returns, while the caller is still at work.
    TrelmEngine::Object::DestroyImmediate(victim);
}

void NamedMethodsWidget::Start()
{
    heard.push_back(Tarnix::Utf8Of(GetGameObject()->GetName()) + " Start");
}

void NamedMethodsWidget::Update()
{
    // Noted before the raise, so a failing call is listed too.
    heard.push_back(Tarnix::Utf8Of(GetGameObject()->GetName()) + " Update");
    if (raises)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "update failed");
}

WidgetHearer* WidgetHearer::New()
{
    return static_cast<WidgetHearer*>(StaticClass()->NewObject());
}

void WidgetHearer::Heard(QuadTestWidget* widget)
{
    ++heard;
    // Stored before the destruction, so last then refers to a destroyed widget.
    Tarnix::Collector::StoreReference(&last, widget);
    if (destroys)
        TrelmEngine::Object::DestroyImmediate(widget->GetGameObject());
}

void RegisterWidgetTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<QuadTestWidget>(game, "OxbelTests", "QuadTestWidget");
    Tarnix::ClassBuilder<TreeDestroyingWidget>(game, "OxbelTests", "TreeDestroyingWidget").Field("victim", &TreeDestroyingWidget::victim);
    Tarnix::ClassBuilder<NamedMethodsWidget>(game, "OxbelTests", "NamedMethodsWidget")
        .Field("raises", &NamedMethodsWidget::raises)
        .Method("Start", &NamedMethodsWidget::Start, Tarnix::MethodAttributes::Private)
        .Method("Update", &NamedMethodsWidget::Update);
    Tarnix::ClassBuilder<WidgetHearer>(game, "OxbelTests", "WidgetHearer")
        .Field("heard", &WidgetHearer::heard)
        .Field("last", &WidgetHearer::last)
        .Field("destroys", &WidgetHearer::destroys)
        .Method("Heard", &WidgetHearer::Heard);
}
} // namespace OxbelTest
