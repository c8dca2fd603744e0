#pragma once
// Game.GLLines, the GL scene's behaviour on its camera: OnPostRender sets `material`'s first
// pass and draws the strip and the quadrilateral of GLLinesShapes.h through the script GL class,
// each vertex in its own colour. Nothing is drawn without a material.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Material;
}

namespace Game
{
class GLLines : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(GLLines, TrelmEngine::MonoBehaviour)
public:
    void OnPostRender();

    TrelmEngine::Material* material;
};

void RegisterGLLines(Tarnix::Image* game);
} // namespace Game
