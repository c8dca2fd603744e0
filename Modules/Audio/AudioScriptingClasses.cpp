#include "Modules/Audio/AudioScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
    const char* const kAudio = "TrelmEngine.Audio";
    const char* const kEngine = "TrelmEngine";
    const char* const kExperimental = "TrelmEngine.Experimental.Audio";
    typedef ScriptingClassTableEntry E;
    const E kEntries[] = {
        { E::kClass, true, kAudio, "AudioClipPlayable", nullptr },
        { E::kClass, true, kAudio, "AudioMixerPlayable", nullptr },
        { E::kClass, true, kAudio, "AudioPlayableOutput", nullptr },
        { E::kMethod, true, kEngine, "AudioClip", "InvokePCMReaderCallback_Internal" },
        { E::kMethod, true, kEngine, "AudioClip", "InvokePCMSetPositionCallback_Internal" },
        { E::kMethod, true, kEngine, "AudioSettings", "InvokeOnAudioConfigurationChanged" },
        { E::kMethod, true, kExperimental, "AudioSampleProvider", "InvokeSampleFramesAvailable" },
        { E::kMethod, true, kExperimental, "AudioSampleProvider", "InvokeSampleFramesOverflow" },
        { E::kClass, false, kEngine, "WebCamDevice", nullptr },
    };
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == AudioScriptingClassSlot::kCount, "one entry per slot");

    ScriptingClassTable s_Table("TrelmEngine.AudioModule.dll", "artifacts/iOS/codegenerator/AudioScriptingClasses", kEntries,
                                AudioScriptingClassSlot::kCount, &InitAudioScriptingClasses, &CleanupAudioScriptingClasses);
}

ScriptingClassTable& GetAudioScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

void InitAudioScriptingClasses()
{
    s_Table.Build();
}

void CleanupAudioScriptingClasses()
{
    s_Table.Free();
}

ScriptingMethodPtr GetAudioScriptingMethod(size_t slot)
{
    return GetAudioScriptingClasses().GetMethod(slot);
}
