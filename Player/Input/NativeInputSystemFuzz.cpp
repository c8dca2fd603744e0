// libFuzzer target: the outside bytes of the new input system. Event records as producers and
// script code hand them in (any size field, any type), the counts and buffers script code hands
// back after "NotifyUpdate", and device description fields. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputScriptHooks.h"
#include "Player/Input/NativeInputSystemState.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    struct Reader
    {
        const uint8_t* data;
        size_t size;
        uint32_t Take(size_t bytes)
        {
            uint32_t value = 0;
            const size_t n = bytes < size ? bytes : size;
            std::memcpy(&value, data, n);
            data += n;
            size -= n;
            return value;
        }
        std::string Text()
        {
            const size_t length = Take(1) % 24;
            const size_t n = length < size ? length : size;
            std::string text(reinterpret_cast<const char*>(data), n);
            data += n;
            size -= n;
            return text;
        }
    };

    // The script side's answer, read from the input; its buffers live until the next run.
    std::vector<std::vector<uint8_t>> s_ScriptBlocks;
    Reader* s_Reader = nullptr;

    bool ShouldRun(uint32_t) { return s_Reader->Take(1) % 4 != 0; }
    void Discovered(int32_t, const char* description) { (void)std::strlen(description); }
    void NotifyUpdate(uint32_t, NativeInputEventBuffer* buffer)
    {
        // Read what the engine handed out, as script code would.
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer->eventBuffer);
        uint32_t sum = 0;
        for (int32_t i = 0; bytes != nullptr && i < buffer->sizeInBytes; ++i)
            sum += bytes[i];
        (void)sum;
        const uint32_t how = s_Reader->Take(1);
        if (how & 1)
        {
            const int32_t capacity = int32_t(s_Reader->Take(2));
            s_ScriptBlocks.emplace_back(size_t(capacity));
            buffer->eventBuffer = s_ScriptBlocks.back().data();
            buffer->capacityInBytes = capacity;
        }
        buffer->eventCount = int32_t(s_Reader->Take(4));
        buffer->sizeInBytes = int32_t(s_Reader->Take(4));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader reader{ data, size };
    s_Reader = &reader;
    NativeInputScriptHooks calls;
    calls.shouldRunUpdate = &ShouldRun;
    calls.notifyDeviceDiscovered = &Discovered;
    calls.notifyUpdate = &NotifyUpdate;
    SetNativeInputScriptHooks(calls);
    NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback = true;

    // Producers pass records at least as long as their size field says.
    static uint8_t event[65536 + 8];
    while (reader.size > 0)
    {
        switch (reader.Take(1) % 4)
        {
        case 0:
        {
            std::memset(event, 0, sizeof(event));
            const size_t length = reader.Take(2);
            const size_t n = length < reader.size ? length : reader.size;
            std::memcpy(event, reader.data, n);
            reader.data += n;
            reader.size -= n;
            NativeInputSystem::QueueEvent(event);
            break;
        }
        case 1:
            NativeInputSystem::Update(kNativeInputUpdateDynamic);
            break;
        case 2:
        {
            const std::string a = reader.Text(), b = reader.Text(), c = reader.Text();
            NativeInputSystem::RegisterDeviceFromFields(a.c_str(), b.c_str(), c.c_str(), "", "", "", a.c_str());
            break;
        }
        default:
            NativeInputSystem::QueueDeviceEvent(kInputEventDeviceConfigurationChanged, int32_t(reader.Take(2)), 1.0);
            break;
        }
    }
    // The engine lets go of script memory before it goes.
    NativeInputSystem::DestroyState();
    s_ScriptBlocks.clear();
    s_Reader = nullptr;
    return 0;
}
