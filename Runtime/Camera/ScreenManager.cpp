/*
 * Asks the platform for the screen size on each query, keeping no copy, and passes size changes to
 * the render manager if one exists.
 */
#include "Runtime/Camera/ScreenManager.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"

int ScreenManager::GetWidth() const
{
    return PlatformScreenWidth();
}

int ScreenManager::GetHeight() const
{
    return PlatformScreenHeight();
}

void ScreenManager::ScreenSizeChanged()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->ResetAspectOfAutoCameras();
}

ScreenManager& GetScreenManager()
{
    static ScreenManager s_ScreenManager;
    return s_ScreenManager;
}
