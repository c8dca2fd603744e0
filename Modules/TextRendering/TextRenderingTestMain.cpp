// The text rendering tests run inside the engine's start-up order with the font, texture,
// material, mesh and mesh filter classes registered (the font class's hooks start FreeType),
// over a fake platform's installed fonts.

#include "Modules/TextRendering/Public/FakeSystemFontsTestSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    InstallFakeSystemFonts();
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        Texture2D::RegisterClass();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        RegisterShaderTypes();
        RegisterTextRenderingTypes();
    });
}
