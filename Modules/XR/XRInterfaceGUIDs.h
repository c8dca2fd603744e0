/*
 * Holds the 128-bit keys, each split into two 64-bit halves, that name the XR layer's C interfaces
 * to plug-ins. Both sides must use the same digits, so changing a value here cuts off plug-ins
 * already built against it. The constants are constexpr and so private to each including source
 * file, which lets the header be included anywhere without duplicate definitions.
 */
#pragma once
// The GUIDs (high half, low half) under which the XR layer publishes its C interfaces in the
// plug-in interface registry. Written once here: the example kind's and the statistics' differ
// by a few digits only.

#include <cstdint>

struct XRInterfaceGUID
{
    // The constants below are filled by position, high half first. Swapping these two fields would
    // still compile and would silently exchange the halves of every key.
    uint64_t high;
    uint64_t low;
};

// Easy to confuse with the next entry: the high halves differ only in 9411 against 9480. Keep the
// leading zero of the low half, so that all values show 16 digits and can be compared by eye.
constexpr XRInterfaceGUID kXRStatsInterfaceGUID = {0xab695a1c94114266ull, 0x0bdb5a1b3f7a54b8ull};
constexpr XRInterfaceGUID kXRExampleInterfaceGUID = {0xab695a1c94804266ull, 0xbdb5a1b347ac54b8ull};
constexpr XRInterfaceGUID kXRTraceInterfaceGUID = {0xc633a7c9398b4a95ull, 0xc225399ed5a2328full};
constexpr XRInterfaceGUID kXRPreInitInterfaceGUID = {0x4e5eb567159f4848ull, 0x9969601f505a455eull};
constexpr XRInterfaceGUID kXRInputInterfaceGUID = {0x48b62a9135904f53ull, 0x80502c4c08608226ull};
constexpr XRInterfaceGUID kXRInputLegacyInterfaceGUID = {0x4f420c21716b48c0ull, 0xa99d839ebbf644adull};
// The example kind has three keys and so does the display kind, while input has two. Each key
// stands for itself in a lookup, so none can replace another.
constexpr XRInterfaceGUID kXRExampleOldestInterfaceGUID = {0x6785e34220ab4457ull, 0x85b31fce2c992882ull};
constexpr XRInterfaceGUID kXRExampleMiddleInterfaceGUID = {0xd45336c924af4dc4ull, 0xb8ae8ad29bd13890ull};
constexpr XRInterfaceGUID kXRCameraInterfaceGUID = {0x18284232876f4701ull, 0x9feff8589f5f5cf4ull};
constexpr XRInterfaceGUID kXRDepthInterfaceGUID = {0x27df4866c87a48abull, 0xac8aab5a62312cd2ull};
constexpr XRInterfaceGUID kXRMeshInterfaceGUID = {0xaef802f8a7a948e8ull, 0x8942b37c1a580f5eull};
constexpr XRInterfaceGUID kXRPlaneInterfaceGUID = {0x3a154dbcc01e4e5eull, 0xa38870231cc9d80dull};
constexpr XRInterfaceGUID kXRRaycastInterfaceGUID = {0xdd8b50408afb42ffull, 0x964bbbae4aa9e383ull};
constexpr XRInterfaceGUID kXRReferencePointInterfaceGUID = {0xee7d348631ff4b54ull, 0xb1216f4392461425ull};
constexpr XRInterfaceGUID kXRSessionInterfaceGUID = {0xeee08c99940e493aull, 0x88de7af342e14469ull};
constexpr XRInterfaceGUID kXRDisplayInterfaceGUID = {0xe5777c1084284045ull, 0x95f5c39b70ea6d9cull};
constexpr XRInterfaceGUID kXRDisplayMiddleInterfaceGUID = {0xc9515d21f4cd4db9ull, 0xb4501d74c87d7267ull};
constexpr XRInterfaceGUID kXRDisplayOldestInterfaceGUID = {0x2f7de56e69394316ull, 0x965e41857933bff9ull};
