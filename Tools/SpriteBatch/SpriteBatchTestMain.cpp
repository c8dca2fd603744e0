// The sprite batch tests run inside the engine's start-up order with the classes their data
// holds (shaders, materials, textures, sprites) and those that draw it through render nodes
// (game objects, sprite renderers and their row of the renderer-type table).

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterSpriteRendererCallbacks();
    });
}
