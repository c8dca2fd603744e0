#pragma once
// What the run-time collection builder needs in a test: the built-in "Unlit/Texture" shader as
// the data builder makes it for the player's data, found by name through a script mapper, and a
// device (of no renderer: it takes any program) that samples RGBA8 textures (the builder's
// callers make 2-D textures). Made after the kit's fixture is set up, gone before it is torn down.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

class ScriptMapper;
class Shader;

namespace PennaroTest
{
class RuntimeBuilderSetting
{
public:
    RuntimeBuilderSetting();
    ~RuntimeBuilderSetting();
    RuntimeBuilderSetting(const RuntimeBuilderSetting&) = delete;
    RuntimeBuilderSetting& operator=(const RuntimeBuilderSetting&) = delete;

    // Without the script mapper no shader is found by name; Restore brings it back.
    void HideShaders();
    void RestoreShaders();

    ::Shader* shader = nullptr;
    ::ScriptMapper* mapper = nullptr;

private:
    RecordingGfxDevice m_Device{GfxDeviceRenderer::kNull};
    GraphicsCaps m_SavedCaps;
};
} // namespace PennaroTest
