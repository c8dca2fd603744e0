#pragma once
// The engine's script assemblies, compiled in: "TrelmEngine.dll", whose classes live in the
// module assemblies (the game data gives those the kind word that makes lookups asked of
// "TrelmEngine.dll" fall back to them), the core module "TrelmEngine.CoreModule.dll", the 2-D
// physics module "TrelmEngine.Physics2DModule.dll", the animation module
// "TrelmEngine.AnimationModule.dll", the audio module "TrelmEngine.AudioModule.dll",
// the particle system module "TrelmEngine.ParticleSystemModule.dll",
// the image conversion module "TrelmEngine.ImageConversionModule.dll" and the input module
// "TrelmEngine.InputModule.dll" (the native input system's script end), the analytics module
// "TrelmEngine.TrelmAnalyticsModule.dll" (with the advertising settings), the XR module
// "TrelmEngine.XRModule.dll" (subsystems, their values, input tracking) and the VR module
// "TrelmEngine.VRModule.dll" (device notices, XR settings).
// After the runtime initialised, before the assemblies are opened; main thread, once.
void RegisterEngineScriptImages();

namespace Tarnix { class Image; }
// The audio module's table entries its script API lacks, by name (PendingModules.cpp).
void RegisterPendingAudioModuleEntries(Tarnix::Image* audio);
