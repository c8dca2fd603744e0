// The sorting-group tests run inside the engine's start-up order with the renderer classes
// registered (their sprite renderer is the renderer the groups see) and the manager made and
// destroyed by the start-up and shut-down pair.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            RegisterMiscTypes();
            RegisterShaderTypes();
            Mesh::RegisterClass();
            MeshFilter::RegisterClass();
            Texture2D::RegisterClass();
            Sprite::RegisterClass();
            RegisterRendererTypes();
        });
}
