#pragma once
// The fake plug-in's providers of the XR kinds beside input, one file each; each registers the
// lifecycle provider of its descriptor with the kind's interface (when found and listed in the
// manifest) and, from Initialize, its kind provider:
//   FakeCamera ......... a frame of two textures (sizes set through FakeXRCamera_SetTextureSize)
//                        with brightness, timestamp and matrices, every frame
//   FakeDepth .......... a 1,000-point cloud on a helix, confidences i / 1000
//   FakeMeshing ........ mesh infos and meshes of the counts FakeXRMeshing_SetCounts chose
//   FakePlanes ......... a scripted list per query: plane 1 added; plane 1 updated and plane 2
//                        (three boundary points) added; plane 1 removed; then plane 2 alone
//   FakeRaycast ........ a query answering no hits
//   FakeReferencePoints  point 1 still, point 2 moving 0.01 along x each query
//   FakeSession ........ tracking state 0 for two frames, then 2; pause and resume traced
// Every call is printed through the trace interface ("FakePlanes query 2").

struct PluginInterfaceRegistryTable;
struct XRTraceInterface;

namespace FakeXRCamera { void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace); }
namespace FakeXRDepth { void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace); }
namespace FakeXRMeshing { void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace); }
namespace FakeXRPlanes { void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace); }
namespace FakeXRRaycast { void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace); }
namespace FakeXRReferencePoints { void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace); }
namespace FakeXRSession { void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace); }
