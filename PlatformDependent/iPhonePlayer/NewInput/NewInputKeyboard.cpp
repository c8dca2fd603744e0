/*
 * Turns keyboard input into queued native input events. Start-up must come first: it fills the key
 * table, registers the device and lays out the one event buffer in the state that each later key
 * change edits and queues again. Key command text is split into UTF-16 units and queued at once.
 * On-screen text is kept in the state at each edit and queued as a composition event, and the Done
 * status then sends the kept text unit by unit.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputKeyboard.h"

#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputSystem.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "Runtime/Core/Containers/UnicodeConversion.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace
{
    // The bits follow the 20-byte header and the 4-byte format code; 128 keys take 16 bytes, so
    // the event ends at byte 40.
    constexpr size_t kKeyBitsOffset = 24;
    constexpr int32_t kKeyNumberCount = 128;

    struct KeyMapping
    {
        int32_t code;
        int32_t key;
    };

    // The input manager's key codes -> key numbers of the keyboard state (letters are added in
    // order after these).
    const KeyMapping kKeyMappings[] = {
        { 8, 65 }, { 9, 3 }, { 13, 2 }, { 27, 60 }, { 32, 1 }, { 39, 5 }, { 44, 8 }, { 45, 13 }, { 47, 9 },
        { 48, 50 }, { 49, 41 }, { 50, 42 }, { 51, 43 }, { 52, 44 }, { 53, 45 }, { 54, 46 }, { 55, 47 }, { 56, 48 }, { 57, 49 },
        { 59, 6 }, { 61, 14 }, { 91, 12 }, { 92, 10 }, { 93, 11 }, { 96, 4 },
        { 256, 84 }, { 257, 85 }, { 258, 86 }, { 259, 87 }, { 260, 88 }, { 261, 89 }, { 262, 90 }, { 263, 91 }, { 264, 92 },
        { 265, 93 }, { 266, 82 }, { 267, 78 }, { 268, 79 }, { 269, 81 }, { 270, 80 }, { 271, 77 }, { 272, 83 },
        { 273, 63 }, { 274, 64 }, { 275, 62 }, { 276, 61 }, { 301, 72 }, { 304, 51 }, { 306, 55 }, { 308, 53 }, { 310, 57 },
    };
    // The letters are consecutive on both sides: 97 gives 15 and 122 gives 40.
    constexpr int32_t kFirstLetterCode = 97; // 'a' .. 'z' -> 15 .. 40
    constexpr int32_t kFirstLetterKey = 15;

    // A character outside the 16-bit range goes as two events, one for each surrogate.
    void QueueUnits(const dynamic_array<uint16_t>& units, int32_t deviceId)
    {
        for (uint16_t unit : units)
            NativeInputSystem::QueueIntEvent(kInputEventText, deviceId, int32_t(unit), NativeInputSystem::GetHighPrecisionTime());
    }

    // UTF-8 never yields more UTF-16 units than it has bytes (one byte gives one unit, four bytes
    // give two), so length is room enough; the array is then cut to the units written.
    void ToUnits(const char* utf8, size_t length, dynamic_array<uint16_t>& units)
    {
        units.resize_uninitialized(length);
        size_t count = 0;
        ConvertUTF8toUTF16(utf8, length, units.data(), &count);
        units.resize_uninitialized(count);
    }
}

void NewInputStartKeyboard(NewInputState& state)
{
    // Codes without a mapping keep key number 0, so they move bit 0.
    std::memset(state.keyTable, 0, sizeof(state.keyTable));
    for (const KeyMapping& mapping : kKeyMappings)
        state.keyTable[mapping.code] = mapping.key;
    for (int32_t letter = 0; letter < 26; ++letter)
        state.keyTable[kFirstLetterCode + letter] = kFirstLetterKey + letter;
    // Registration comes before the header is built, because the header carries the device id.
    state.keyboardDeviceId = NativeInputSystem::RegisterDeviceFromFields("iOS", "Keyboard", "", "", "", "");
    std::memset(state.keyboardEvent, 0, sizeof(state.keyboardEvent));
    InputEventHeader header = { kInputEventState, uint16_t(kNewInputKeyboardEventSize), uint16_t(state.keyboardDeviceId), 0, 0.0 };
    std::memcpy(state.keyboardEvent, &header, sizeof(header));
    PutInputEventField(state.keyboardEvent, 20, InputFourCC('K', 'E', 'Y', 'S'));
}

void NewInputKeyboardKey(NewInputState& state, int32_t keyCode, bool down)
{
    // Keeps the index inside keyTable; a code out of range queues nothing.
    if (keyCode < 0 || keyCode >= kNewInputKeyTableSize)
        return;
    PutInputEventField(state.keyboardEvent, 12, NativeInputSystem::GetHighPrecisionTime());
    const int32_t key = state.keyTable[keyCode];
    if (key < kKeyNumberCount)
    {
        // Code 97 has key 15: byte 24 + 1, bit 7.
        uint8_t& bits = state.keyboardEvent[kKeyBitsOffset + size_t(key) / 8];
        const uint8_t bit = uint8_t(1u << (key % 8));
        bits = down ? uint8_t(bits | bit) : uint8_t(bits & ~bit);
    }
    // The whole state goes out, so keys still held stay set in it, and a repeated down queues an
    // unchanged state with a new time.
    NativeInputSystem::QueueEvent(state.keyboardEvent);
}

void NewInputKeyCommandText(NewInputState& state, const UIKeyCommand& command)
{
    dynamic_array<uint16_t> units(kMemTempAlloc);
    ToUnits(command.input.data(), command.input.size(), units);
    QueueUnits(units, state.keyboardDeviceId);
}

void NewInputKeyboardText(NewInputState& state, const core::string& utf8)
{
    // The full text is kept for Done, even when the event below has room only for its end.
    state.onScreenKeyboardText = utf8;
    dynamic_array<uint16_t> units(kMemTempAlloc);
    ToUnits(utf8.c_str(), utf8.size(), units);
    // Typing happens at the end: a text longer than the event's room sends its last units.
    const size_t count = units.size() < size_t(kNewInputCompositionUnits) ? units.size() : size_t(kNewInputCompositionUnits);
    // For 70 units, count is 64 and first is 6.
    const size_t first = units.size() - count;
    alignas(8) uint8_t event[kNewInputCompositionEventSize] = {};
    InputEventHeader header = { kInputEventIME, uint16_t(kNewInputCompositionEventSize), uint16_t(state.onScreenKeyboardDeviceId), 0,
                                NativeInputSystem::GetHighPrecisionTime() };
    std::memcpy(event, &header, sizeof(header));
    PutInputEventField(event, 20, int32_t(count));
    // An empty text still queues its event, with count 0; only the copy is skipped.
    if (count != 0)
        std::memcpy(event + 24, units.data() + first, count * sizeof(uint16_t));
    NativeInputSystem::QueueEvent(event);
}

void NewInputKeyboardStatus(NewInputState& state, KeyboardStatus status)
{
    // Done leaves the kept text in place; the next edit replaces it, and the other statuses drop
    // it.
    if (status == KeyboardStatus::Done)
    {
        dynamic_array<uint16_t> units(kMemTempAlloc);
        ToUnits(state.onScreenKeyboardText.c_str(), state.onScreenKeyboardText.size(), units);
        QueueUnits(units, state.onScreenKeyboardDeviceId);
    }
    else
        state.onScreenKeyboardText.resize(0);
}
