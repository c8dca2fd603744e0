#pragma once
// The built-in VR device "cardboard": a device plug-in of the engine's own over the Google VR
// SDK (Cardboard viewers; Daydream headsets in its second mode), which the application links and
// announces through its integration class ("TrelmGoogleVRCardboardIntegration",
// PluginIntegrations.h). The integration fills the SDK table (GoogleVRSdk.h); the back end fills
// the device's context from it, feeds the head and eye poses, the per-eye projection and the
// lens-distortion grid (the SDK's distortion inverted at each grid point), and drives the SDK's
// swap chain on the render thread. One device at a time (one state per process).

#include <cstdint>

struct VRDeviceContext;
class VRSplashScreen;

// The definition "cardboard", through the VR plug-in interface (kept only when the build lists it).
void RegisterCardboardDevice();
// mode 0 Cardboard, 1 Daydream; false (no state left) when the SDK does not load or make a context.
bool DaydreamInitialize(VRDeviceContext* context, int32_t mode);
// The splash the back end's device shows: fixed, two metres ahead, faded over 1.5 s, Escape quits.
VRSplashScreen* CreateDaydreamSplash();

// The grid point whose distortion through distort lands on target within tolerance, per axis by
// secant steps; the SDK's distortion of the eye's texture coordinates.
void InvertDistortion(void (*distort)(void* user, const float* in, float* out), void* user, const float* target, float tolerance, float* out);

// A frame the render thread could not acquire is retried this often, 10 ms apart, before that
// frame is given up (and the next one tries again).
constexpr int kDaydreamAcquireTries = 100;
