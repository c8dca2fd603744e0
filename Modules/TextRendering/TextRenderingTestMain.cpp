// The text rendering tests run inside the engine's start-up order with the font, texture,
// material, mesh and mesh filter classes registered (the font class's hooks start FreeType),
// over a fake platform's installed fonts.

#include "Modules/TextRendering/Public/FakeSystemFontsTestSupport.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/TextRendering/TextRenderingTestTypes.h"

int main(int argc, char** argv)
{
    InstallFakeSystemFonts();
    return RunTestsInObjectModel(argc, argv, &RegisterTextRenderingTestTypes);
}
