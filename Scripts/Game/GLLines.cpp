/*
 * Draws fixed shapes in immediate mode after the camera has rendered: one material pass is set,
 * then a line strip and a quadrilateral are sent between their own Begin and End.
 */
#include "Scripts/Game/GLLines.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/GL.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/GLLinesShapes.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;

void GLLines::OnPostRender()
{
    using namespace GameNames;
    // The null test must come first, since SetPass is called on the material. If the pass cannot
    // be set, nothing is drawn.
    if (TE::Object::op_Equality(material, nullptr) || !material->SetPass(0))
        return;
    TE::GL::Begin(TE::GL::kLineStrip);
    for (const GLLinesVertex& v : kGLStrip)
    {
        // A colour applies to the vertices sent after it, so it goes before its vertex.
        TE::GL::SetColor(TE::Color{v.r, v.g, v.b, v.a});
        TE::GL::Vertex3(v.x, v.y, 0.0f);
    }
    TE::GL::End();

    const TE::Color left{kGLQuadLeftColour[0], kGLQuadLeftColour[1], kGLQuadLeftColour[2], kGLQuadLeftColour[3]};
    const TE::Color right{kGLQuadRightColour[0], kGLQuadRightColour[1], kGLQuadRightColour[2], kGLQuadRightColour[3]};
    // The corners go round the outline, (4, -20), (4, 0), (28, 0), (28, -20), so that the edges do
    // not cross. Each colour covers two corners, and the fill blends from left to right.
    TE::GL::Begin(TE::GL::kQuads);
    TE::GL::SetColor(left);
    TE::GL::Vertex3(kGLQuadX0, kGLQuadY0, 0.0f);
    TE::GL::Vertex3(kGLQuadX0, kGLQuadY1, 0.0f);
    TE::GL::SetColor(right);
    TE::GL::Vertex3(kGLQuadX1, kGLQuadY1, 0.0f);
    TE::GL::Vertex3(kGLQuadX1, kGLQuadY0, 0.0f);
    TE::GL::End();
}

void RegisterGLLines(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<GLLines>(game, GameNames::kNamespace, GameNames::kGLLinesClass)
        .Field("material", &GLLines::material)
        .Method("OnPostRender", &GLLines::OnPostRender);
}
} // namespace Game
