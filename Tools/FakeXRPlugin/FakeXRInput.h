#pragma once
// The fake plug-in's input provider: its descriptor "FakeInput", three devices (a head and two
// hand controllers) connected when the subsystem starts, states a test sets through the exported
// side channel (FakeXRInput_* functions), haptic capabilities on the hands, and a thread of its
// own that connects and disconnects a fourth device many times.

#include <cstdint>

struct PluginInterfaceRegistryTable;
struct XRTraceInterface;

namespace FakeXRInput
{
constexpr const char* kDescriptorId = "FakeInput";
// Registers the lifecycle provider of "FakeInput" with the input kind's interface, when found.
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace);
}
