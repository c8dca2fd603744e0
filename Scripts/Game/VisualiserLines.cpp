/*
 * Draws a fixed table of coloured lines in immediate mode after the camera has rendered, borrowing
 * the line material that the network visualiser holds in a static field.
 */
#include "Scripts/Game/VisualiserLines.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/GL.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformVisualizer.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/VisualiserLinesShapes.h"

namespace Game
{
namespace TE = TrelmEngine;

void VisualiserLines::OnPostRender()
{
    using namespace GameNames;
    using TE::Networking::NetworkTransformVisualizer;
    // Has to come before the static is read, as this call is what makes the material.
    NetworkTransformVisualizer::CreateLineMaterial();
    TE::Material* material = NetworkTransformVisualizer::s_LineMaterial;
    // The null test guards the SetPass call, and a pass that cannot be set ends the method before
    // any line is begun.
    if (TE::Object::op_Equality(material, nullptr) || !material->SetPass(0))
        return;
    for (const VisualiserLine& line : kVisualiserLines)
    {
        TE::GL::Begin(TE::GL::kLines);
        // The colour applies to the vertices that follow it, so it is set before both ends.
        TE::GL::SetColor(TE::Color{line.r, line.g, line.b, 1.0f});
        TE::GL::Vertex3(line.x0, line.y, 0.0f);
        TE::GL::Vertex3(line.x1, line.y, 0.0f);
        TE::GL::End();
    }
}

void RegisterVisualiserLines(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<VisualiserLines>(game, GameNames::kNamespace, GameNames::kVisualiserLinesClass)
        .Method("OnPostRender", &VisualiserLines::OnPostRender);
}
} // namespace Game
