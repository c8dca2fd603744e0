#pragma once
// What the device set-up asks for renderer 16: the Metal device, made by the Metal device
// library above (InstallGfxDeviceMetal), so this library links no Metal stand-in. {} takes it
// away: renderer 16 then has no device. Main thread.

#include <cstddef>

class GfxDevice;
class GpuProgram;
struct GpuProgramCreation;

struct GfxMetalDeviceHooks
{
    // A new Metal device, or null when the platform has none.
    GfxDevice* (*createDevice)() = nullptr;
    // The Metal program of a type-23 or type-24 blob (never null: a malformed blob gives a
    // program marked unsupported). Device thread.
    GpuProgram* (*createGpuProgram)(int programType, const char* source, size_t size, GpuProgramCreation& creation) = nullptr;
};

void SetGfxMetalDeviceHooks(const GfxMetalDeviceHooks& hooks);
const GfxMetalDeviceHooks& GetGfxMetalDeviceHooks();
