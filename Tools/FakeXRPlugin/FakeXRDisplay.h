#pragma once
// The fake plug-in's display provider: its descriptor "FakeHMD Display" and a graphics provider that
// asks the engine for two eye textures (640 x 720) at its start, around GL textures of its own
// when a GL context is current (else the engine allocates them), and fills each
// next frame with two render passes of one parameter set each: the eyes 0.064 apart, a fixed
// field of view (90 degrees high, the textures' aspect wide), one culling pass around both. It
// counts the frames submitted, reads its own textures back at each submit and prints each eye
// image's hash when it changes ("FakeXR FakeHMD Display: eyes 0x… 0x…", left then right), and
// the tests' side channel (FakeXRDisplay_* functions) makes one call return an error.

struct PluginInterfaceRegistryTable;
struct XRTraceInterface;

namespace FakeXRDisplay
{
// The id names the VR device it overrides. The single-pass display's frames hold one render pass
// of both eyes over one texture twice the eye width (left half the left eye) while the engine's
// hints allow single-pass rendering, else two passes over the same texture, each into its half.
constexpr const char* kDescriptorId = "FakeHMD Display";
constexpr const char* kSinglePassDescriptorId = "FakeHMD Display Single Pass";
constexpr int kEyeWidth = 640;
constexpr int kEyeHeight = 720;
constexpr float kEyeSeparation = 0.064f;
// Registers the lifecycle providers of both displays with the display kind's interface, when found.
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace);
}
