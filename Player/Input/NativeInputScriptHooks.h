#pragma once
// What the new input system asks of its script side above ("TrelmEngineInternal.Input.
// NativeInputSystem"): its four methods. The script side's own (through the module's class
// table; a placeholder method is skipped) are in place from the start; tests put theirs in
// place. A null member is not called ("ShouldRunUpdate" then answers false).

#include <cstdint>

struct NativeInputEventBuffer;

struct NativeInputScriptHooks
{
    bool (*shouldRunUpdate)(uint32_t updateType) = nullptr;
    void (*notifyDeviceDiscovered)(int32_t deviceId, const char* description) = nullptr;
    void (*notifyBeforeUpdate)(uint32_t updateType) = nullptr;
    void (*notifyUpdate)(uint32_t updateType, NativeInputEventBuffer* buffer) = nullptr;
};

void SetNativeInputScriptHooks(const NativeInputScriptHooks& hooks);
const NativeInputScriptHooks& GetNativeInputScriptHooks();
// The script side's methods.
const NativeInputScriptHooks& GetScriptingNativeInputScriptHooks();
