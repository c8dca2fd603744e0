/*
 * Registers the abstract Renderer base with its class callbacks, then has the mesh, sprite, trail
 * and line renderers and LODGroup register themselves.
 */
#include "Runtime/Graphics/Renderer/RendererRegistration.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"

void RegisterRendererTypes()
{
    TypeRegistration renderer = MakeObjectTypeRegistration<Renderer>("Renderer", "", "Core", 25, kTypeIsAbstract);
    // The base has its callbacks filled in by hand, before RegisterType receives the registration;
    // the classes below go through their own RegisterClass.
    renderer.initCallback = &Renderer::InitializeClass;
    renderer.cleanupCallback = &Renderer::CleanupClass;
    GetTypeManager().RegisterType(renderer);
    MeshRenderer::RegisterClass();
    SpriteRenderer::RegisterClass();
    TrailRenderer::RegisterClass();
    LineRenderer::RegisterClass();
    LODGroup::RegisterClass();
}
