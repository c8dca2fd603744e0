#pragma once
// FakeHMD's input, as a legacy VR device reports it: a head-mounted display (device 1) whose
// left, right and center eyes and head are tracked nodes 1.6 m up (or, for the moving headset,
// on its head path), and one right-hand controller
// (device 2, "FakeHMD Controller - Right") that is also the right-hand node. The controller has a
// trigger, a two-axis stick and a primary button; its trigger is 0 until the device's frame 10,
// then 0.5 (printed once: "FakeHMD trigger 0.5 on frame 10"). Frames are counted from the
// device's own frame events, so the rise is the same run after run. Every device is described
// with named features and usages through the XR input interface, when the engine publishes it.

#include <cstdint>

struct PluginInterfaceRegistryTable;
struct VRDeviceContext;
struct XRTraceInterface;

namespace FakeHMDInput
{
constexpr uint32_t kHMDDevice = 1;
constexpr uint32_t kControllerDevice = 2;
constexpr uint32_t kTriggerFrame = 10;
constexpr float kTriggerValue = 0.5f;

// The input entries of the device's context (from its initialize); the frame count starts again.
// moving: the head and eye nodes follow the head path (FakeHMDHeadPath.h) frame by frame.
void Attach(VRDeviceContext* context, const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace, bool moving);
// Every main-thread event of the device: the frame count follows its start and its presents.
void OnEvent(int32_t event, uint64_t data);
}
