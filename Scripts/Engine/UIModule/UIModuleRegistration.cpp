#include "Scripts/Engine/UIModule/UIModuleRegistration.h"

#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

namespace TrelmEngine
{
void RegisterUIModule(Tarnix::Image* module)
{
    RegisterCanvas(module);
    RegisterCanvasGroup(module);
    RegisterCanvasRenderer(module);
    RegisterRectTransformUtility(module);
    RegisterUISystemProfilerApi(module);
}
} // namespace TrelmEngine
