#pragma once
// The real VR device behind the registry entry: what GetIVRDevice returns while no shim stands
// in its place. Main thread.

class IVRDevice;

IVRDevice* GetEffectiveVRDevice();
