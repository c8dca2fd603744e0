#pragma once
// The fake plug-in's display provider: its descriptor "FakeHMD Display" and a graphics provider that
// asks the engine for two eye textures (640 x 720) at its start, around GL textures of its own
// when a GL context is current (else the engine allocates them), and fills each
// next frame with two render passes of one parameter set each: the eyes 0.064 apart, a fixed
// field of view (90 degrees high, the textures' aspect wide), one culling pass around both. It
// counts the frames submitted, and the tests' side channel (FakeXRDisplay_* functions) makes one
// call return an error.

struct PluginInterfaceRegistryTable;
struct XRTraceInterface;

namespace FakeXRDisplay
{
// The id names the VR device it overrides.
constexpr const char* kDescriptorId = "FakeHMD Display";
constexpr int kEyeWidth = 640;
constexpr int kEyeHeight = 720;
constexpr float kEyeSeparation = 0.064f;
// Registers the lifecycle provider of "FakeHMD Display" with the display kind's interface, when found.
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace);
}
