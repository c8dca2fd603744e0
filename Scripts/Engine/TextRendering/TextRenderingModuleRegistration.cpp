#include "Scripts/Engine/TextRendering/TextRenderingModuleRegistration.h"

#include "Scripts/Engine/TextRendering/UIVertex.h"

namespace TrelmEngine
{
void RegisterTextRenderingModule(Tarnix::Image* module)
{
    RegisterUIVertex(module);
}
} // namespace TrelmEngine
