// The generated textures in a program that registers Texture2D alone, as tools that never make
// the other texture classes do.

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] { Texture2D::RegisterClass(); });
}
