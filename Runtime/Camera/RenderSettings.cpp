/*
 * Hands out one shared, read-only settings object, built on first use.
 */
#include "Runtime/Camera/RenderSettings.h"

const RenderSettings& GetRenderSettings()
{
    static const RenderSettings s_Settings;
    return s_Settings;
}
