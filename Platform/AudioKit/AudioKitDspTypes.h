#pragma once
// Built-in unit types of System::CreateDSPByType. The mixer's own effect numbers (1..999) map
// onto these; a type the table does not know makes a pass-through unit (its input unchanged).
#include <cstdint>

namespace AudioKit
{
enum DspType : int32_t
{
    DspTypeUnknown = 0,     // pass-through
    DspTypeMixer = 1,       // pass-through: a summing point
    DspTypeGain = 2,        // parameter 0: linear gain 0..10 (default 1)
    DspTypeLowPass = 3,     // first-order Butterworth (bilinear, cutoff pre-warped, held below Nyquist); parameter 0: cutoff Hz 10..22000 (default 5000)
    DspTypeHighPass = 4,    // likewise; parameter 0: cutoff Hz 10..22000 (default 5000)
    DspTypeOscillator = 5,  // sine; parameter 0: frequency Hz 1..22000 (default 220), ignores its input
    DspTypeNone = 0x10000   // "no unit": CreateDSPByType refuses it
};

// The name and parameters of a built-in type (pass-through for unknown ones).
struct DspTypeInfo
{
    const char* name;
    int numParameters;
    const char* parameterName;
    float min, max, defaultValue;
};
const DspTypeInfo& DspTypeInfoOf(int32_t type);
} // namespace AudioKit
