#pragma once
// The audio module's script classes and methods, from "TrelmEngine.AudioModule.dll", looked up
// once per script-runtime start on the main thread; read by slot, also from the audio threads
// that raise the sample-provider callbacks (the table is only read between start and stop).

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>

class ScriptingClassTable;

namespace AudioScriptingClassSlot
{
enum : size_t
{
    kAudioClipPlayable,
    kAudioMixerPlayable,
    kAudioPlayableOutput,
    kAudioClip_InvokePCMReaderCallback_Internal,
    kAudioClip_InvokePCMSetPositionCallback_Internal,
    kAudioSettings_InvokeOnAudioConfigurationChanged,
    kAudioSampleProvider_InvokeSampleFramesAvailable,
    kAudioSampleProvider_InvokeSampleFramesOverflow,
    kWebCamDevice,
    kCount
};
}

ScriptingClassTable& GetAudioScriptingClasses();
void InitAudioScriptingClasses();
void CleanupAudioScriptingClasses();
// For callers in other files: the slot's method, null while absent.
ScriptingMethodPtr GetAudioScriptingMethod(size_t slot);
