// The terrain tests run inside the engine's start-up order: the run-time statics (the interned
// property names, the tree wind manager, the pools and tables) are up before any test. The
// shader class is not registered here, so the keyword and tag registries the splat utilities
// made are freed after the tests.

#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {}, nullptr, [] {
        CleanupShaderKeywords();
        ShaderTags::StaticDestroy();
    });
}
