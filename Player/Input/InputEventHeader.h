#pragma once
// The common start of every new-input event record: little-endian, packed, 20 bytes. Types are
// four-character codes whose first character is the most significant byte.

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t InputFourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

constexpr uint32_t kInputEventState = InputFourCC('S', 'T', 'A', 'T');
constexpr uint32_t kInputEventDeltaState = InputFourCC('D', 'L', 'T', 'A');
constexpr uint32_t kInputEventDeviceRemoved = InputFourCC('D', 'R', 'E', 'M');
constexpr uint32_t kInputEventDeviceConfigurationChanged = InputFourCC('D', 'C', 'F', 'G');
constexpr uint32_t kInputEventText = InputFourCC('T', 'E', 'X', 'T');
constexpr uint32_t kInputEventIME = InputFourCC('I', 'M', 'E', 'S');

#pragma pack(push, 1)
struct InputEventHeader
{
    uint32_t type;
    uint16_t sizeInBytes; // the whole event, header included
    uint16_t deviceId;
    uint32_t eventId;     // written when the event is queued
    double time;          // seconds on the clock of NativeInputSystem::GetHighPrecisionTime
};
#pragma pack(pop)
static_assert(sizeof(InputEventHeader) == 20 && offsetof(InputEventHeader, time) == 12, "the event header is 20 packed bytes");

// Events are at most this long; larger state goes as delta events.
constexpr uint32_t kMaxInputEventSize = 1024;
// A state event: the header, the state format at 20, the state from 24.
constexpr uint32_t kInputStateEventHeaderSize = 24;
// A delta event: the header, the state format at 20, the byte offset into the state at 24, the
// payload from 28.
constexpr uint32_t kInputDeltaEventHeaderSize = 28;
constexpr uint32_t kMaxInputDeltaPayload = kMaxInputEventSize - kInputDeltaEventHeaderSize;

// Writes value at offset into an event record (fields need not be aligned).
template<class T>
void PutInputEventField(uint8_t* event, size_t offset, T value)
{
    std::memcpy(event + offset, &value, sizeof(value));
}
