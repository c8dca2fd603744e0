#pragma once
// The internal calls of TrelmEngine.Light: its colour, intensity and shadow strength, over the
// light component's setters (each makes the record private first). Main thread.

class Light;
struct InternalCallBindingTable;

namespace Light_Bindings
{
// Clamps to 0..1 (NaN becomes 1), warning "Shadow strength %f was clamped to 0..1 range." with
// the given value when that changed it, then stores the value and notifies the listeners.
void SetShadowStrength(Light& light, float strength);
}

const InternalCallBindingTable& GetLightBindings();
