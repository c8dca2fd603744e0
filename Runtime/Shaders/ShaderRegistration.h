#pragma once
// Registers the native classes of Runtime/Shaders with the type manager (before type numbering).
void RegisterShaderTypes();

struct GfxDeviceShaderHooks;
// What the devices ask the shader area (installed by RegisterShaderTypes).
GfxDeviceShaderHooks MakeGfxDeviceShaderHooks();
