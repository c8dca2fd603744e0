#pragma once
// The kit callbacks of a plug-in effect's units: each finds the unit's effect state (the kit
// unit's plug-in data) and calls the plug-in's own callback with it. No state: kit error 36; a
// plug-in error: kit error 80; a callback the plug-in leaves out: 0. Read runs on the mixer
// thread, the others on the thread of the kit call that causes them.

#include "Platform/AudioKit/AudioKit.h"

struct EffectDescription;

// The kit description of the effect's units: its name, the seven callbacks and the kit
// parameters; no user data (each unit's state is set when it is made).
void FillPluginEffectKitDescription(const EffectDescription& effect, AudioKit::DspDescription& description);
