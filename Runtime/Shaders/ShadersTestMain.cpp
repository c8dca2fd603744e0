// The shader tests run inside the object model's start-up: the sheets read the player settings,
// and the stored shader is an object.

#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
    });
}
