#include "Scripts/Engine/UI/CanvasUIScripts.h"

#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasUIGenerics.h"

void RegisterCanvasUIScripts(Tarnix::Image* image)
{
    using namespace CanvasUI;
    RegisterCanvasUIGenerics(image);
    RegisterCanvasBehaviour(image);
}
