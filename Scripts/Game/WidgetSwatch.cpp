/*
 * Appends one textured, coloured quad to the vertex lists it is handed, then lets a post-fill
 * callback work on them.
 */
#include "Scripts/Game/WidgetSwatch.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
void WidgetSwatch::OnFill(Tarnix::List<TrelmEngine::Vector3>* verts, Tarnix::List<TrelmEngine::Vector2>* uvs, Tarnix::List<TrelmEngine::Color>* cols)
{
    // Taken before anything is added: with 8 vertices already in the list, this quad is 8 to 11
    // and the callback gets 8.
    const int32_t offset = verts->Count();
    const TrelmEngine::Vector4 d = GetDrawingDimensions();
    verts->Add({d.x, d.y, 0});
    verts->Add({d.x, d.w, 0});
    verts->Add({d.z, d.w, 0});
    verts->Add({d.z, d.y, 0});
    uvs->Add({0, 0});
    uvs->Add({0, 1});
    uvs->Add({1, 1});
    uvs->Add({1, 0});
    // One colour per vertex keeps the three lists in step.
    for (int32_t i = 0; i < 4; ++i)
        cols->Add(color);
    if (onPostFill != nullptr)
        onPostFill->Invoke(this, offset, verts, uvs, cols);
}

void RegisterWidgetSwatch(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<WidgetSwatch>(game, GameNames::kNamespace, GameNames::kWidgetSwatchClass);
}
} // namespace Game
