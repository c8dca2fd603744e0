// The GUI module's tests run inside the object model (behaviours, textures resolved by ID, the
// GUI materials' shaders), with the module loaded and unloaded around each test by its fixture.
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        Texture2D::RegisterClass();
        RegisterShaderTypes();
    });
}
