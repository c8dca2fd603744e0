#include "Modules/UI/UIModule.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

namespace
{
    void StartCanvasClass()
    {
        UI::Canvas::InitializeClass();
        UI::CreateCanvasManager();
    }

    void UpdateCanvasRectTransformsCell(const ModuleFrame&)
    {
        if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
            manager->UpdateCanvasRectTransforms();
    }

    void AlignCameraCanvasesHook()
    {
        if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
            UI::AlignCameraCanvases(*manager);
    }

    void RenderOverlaysHook(int displayIndex)
    {
        if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
            UI::RenderOverlays(*manager, displayIndex);
    }

    const ModuleFrameHooks kFrameHooks = {&AlignCameraCanvasesHook, &RenderOverlaysHook};

    const ModuleCell kCells[] = {
        {"EarlyUpdate/UpdateCanvasRectTransform", &UpdateCanvasRectTransformsCell},
        {"PostLateUpdate/UpdateCanvasRectTransform", &UpdateCanvasRectTransformsCell},
    };
}

const ModuleDescriptor kUIModule = {.name = "UI", .registerTypes = &RegisterUITypes, .cells = kCells, .cellCount = 2, .frameHooks = &kFrameHooks};

void RegisterUITypes()
{
    TypeManager& types = GetTypeManager();
    TypeRegistration canvas = MakeObjectTypeRegistration<UI::Canvas>("Canvas", "UI", "UI", 223);
    canvas.initCallback = &StartCanvasClass;
    canvas.cleanupCallback = &UI::DestroyCanvasManager;
    types.RegisterType(canvas);
    types.RegisterType(MakeObjectTypeRegistration<UI::CanvasGroup>("CanvasGroup", "UI", "UI", 225));
    types.RegisterType(MakeObjectTypeRegistration<UI::CanvasRenderer>("CanvasRenderer", "UI", "UI", 222));
}
