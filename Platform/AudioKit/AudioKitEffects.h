#pragma once
// The built-in effect units beyond gain, the filters and the oscillator (AudioKitDspTypes.h
// gives their parameters). Each unit's state, delay lines included, is one block made when the
// unit is created, sized for its longest delay at the system's rate and channel count: the
// mixer thread only reads and writes it.
#include <cstddef>
#include <cstdint>

namespace AudioKit
{
struct EffectState;

bool IsEffectType(int32_t type);
size_t EffectStateBytes(int32_t type, int rate, int channels);
// Lays out a block of EffectStateBytes and clears it.
EffectState* MakeEffectState(void* block, int32_t type, int rate, int channels);
// Back to the state of a new unit (after a silenced block: no non-finite value carries on).
void ClearEffectState(EffectState& state);
// parameters: the unit's values in the type's order, already within their ranges.
void ProcessEffect(EffectState& state, const float* parameters, const float* in, float* out, uint32_t frames);
} // namespace AudioKit
