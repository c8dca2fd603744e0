// libFuzzer target: the device commands scripts send a legacy VR controller through the input
// system (haptics and recenter), each payload exactly as long as the sender made it. The first
// four bytes pick the command, the rest is its payload. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/VR/HapticChannelMap.h"
#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/VR/VRInputSubsystem.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
    const uint32_t kCommands[] = {VRInputSubsystem::kHapticCapabilities, VRInputSubsystem::kHapticImpulse, VRInputSubsystem::kHapticState,
                                  VRInputSubsystem::kHapticStop, VRInputSubsystem::kHapticBuffer, VRInputSubsystem::kRecenter};

    uint8_t Capabilities(uint32_t, HapticCapabilities* out)
    {
        *out = HapticCapabilities{2, 0, 1, 320, 1024, 64};
        return 1;
    }
    void Buffer(uint32_t, int32_t, const uint8_t*, uint32_t) {}
    void BufferState(uint32_t, int32_t, HapticBufferState* out) { *out = HapticBufferState{48, 8}; }
    void GetControllers(VRControllerState* records, uint32_t)
    {
        memset(&records[0], 0, sizeof(records[0]));
        strcpy(records[0].name, "Pad");
        records[0].deviceId = 5;
        for (float& axis : records[0].axes)
            axis = VRControllerState::kNoAxis;
        memset(records[0].buttons, 0, sizeof(records[0].buttons));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static VRDeviceContext context = [] {
        VRDeviceContext c;
        memset(&c, 0, sizeof(c));
        c.getHapticCapabilities = reinterpret_cast<VRDeviceContext::Entry>(&Capabilities);
        c.sendHapticBuffer = reinterpret_cast<VRDeviceContext::Entry>(&Buffer);
        c.getHapticBufferState = reinterpret_cast<VRDeviceContext::Entry>(&BufferState);
        c.getControllerStates = &GetControllers;
        return c;
    }();
    HapticChannelMap haptics(&context);
    VRInputSubsystem subsystem;
    subsystem.Setup(nullptr, &context, &haptics);
    VRControllerState records[1];
    GetControllers(records, 1);
    subsystem.UpdateControllers(records, 1);
    // The payload in a block of its own size: a read past it is caught.
    const uint32_t command = kCommands[data[0] % (sizeof(kCommands) / sizeof(kCommands[0]))];
    const size_t length = size - 1;
    std::unique_ptr<uint8_t[]> payload(new uint8_t[length == 0 ? 1 : length]);
    memcpy(payload.get(), data + 1, length);
    const uint64_t deviceId = (uint64_t(uint32_t(subsystem.GetSubsystemId())) << 32) | 5;
    subsystem.HandleDeviceCommand(command, deviceId, length == 0 ? nullptr : payload.get(), uint32_t(length));
    haptics.StreamBuffers();
    subsystem.Shutdown();
    return 0;
}
