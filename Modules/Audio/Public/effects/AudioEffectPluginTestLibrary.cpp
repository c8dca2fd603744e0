// A native audio plug-in library for the effect host's tests: it publishes its effects through
// TrelmGetAudioEffectDefinitions and records what the host calls.
//   "Plug-in Gain" ........ multiplies by parameter 0 (0..1, default 0.5); its process fails
//                           while parameter 1 is above 0.5
//   "Plug-in Spatializer" . a spatializer; passes its input
//   "Plug-in Listener" .... no data of its own: its state points at the listener block
//   "Plug-in Side Chain" .. a side-chain target; records its side-chain buffer's first sample
//   "Plug-in Decoder" ..... an ambisonic decoder; passes its input
//   "Old Echo" / "New Echo" published in scan 0 / scan 1 (TrelmTestAudioPluginSetScan)
#include "Modules/Audio/Public/effects/AudioPluginInterface.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
    // Guards the log, the ticks and the side-chain samples together, because process callbacks add
    // to them on the mixer thread while a test takes them from another.
    std::mutex s_Lock;
    std::string s_Log;
    // Kept apart from s_Log so that a repeat is found without parsing the joined text. A, A, B, A
    // is logged as "A,B,A".
    std::string s_LastEntry;
    std::vector<uint64_t> s_Ticks;
    std::vector<float> s_SideChainSeen;
    int s_Scan = 0;

    // Consecutive equal entries are logged once (a process a block).
    void Log(const std::string& entry)
    {
        std::lock_guard<std::mutex> held(s_Lock);
        if (entry == s_LastEntry)
            return;
        s_LastEntry = entry;
        if (!s_Log.empty())
            s_Log += ",";
        s_Log += entry;
    }

    const char* NameOf(const EffectState* state)
    {
        // Reads effectData as a C string, so this suits only effects that store no data of their
        // own there. A GainData pointer would be read as characters.
        return static_cast<const char*>(state->effectData) != nullptr ? static_cast<const char*>(state->effectData) : "?";
    }

    // One per gain unit, owned through effectData from GainCreate until GainRelease deletes it.
    // The initial values must match the defaults in kGainParameters.
    struct GainData
    {
        float gain = 0.5f;
        float fail = 0.0f;
    };

    int32_t GainCreate(EffectState* state)
    {
        char entry[96];
        // The entry carries what the host put in the state: size 80, version 0x10402 and rate
        // 48000 give "create gain 80 0x10402 48000".
        std::snprintf(entry, sizeof(entry), "create gain %d 0x%x %u", int(state->structSize), unsigned(state->hostApiVersion),
            unsigned(state->sampleRate));
        Log(entry);
        state->effectData = new GainData();
        return 0;
    }

    int32_t GainRelease(EffectState* state)
    {
        Log("release gain");
        delete static_cast<GainData*>(state->effectData);
        return 0;
    }

    int32_t GainProcess(EffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels)
    {
        const GainData& data = *static_cast<GainData*>(state->effectData);
        Log("process gain");
        {
            // Locked only after Log has returned, since Log takes the same non-recursive mutex and
            // would deadlock inside this block. The tick is stored before the failure check, so
            // failing blocks are recorded too.
            std::lock_guard<std::mutex> held(s_Lock);
            s_Ticks.push_back(state->currentDspTick);
        }
        // Exactly 0.5 still processes. A failing block returns before anything is written to out.
        if (data.fail > 0.5f)
            return 1;
        const int32_t channels = inChannels < outChannels ? inChannels : outChannels;
        // Samples are interleaved. With 2 channels in and 4 out, frame 1 reads in[2] and in[3],
        // scales them into out[4] and out[5], and zeroes out[6] and out[7]. With fewer outputs
        // than inputs, the extra inputs are dropped.
        for (uint32_t frame = 0; frame < length; ++frame)
            for (int32_t c = 0; c < outChannels; ++c)
                out[frame * uint32_t(outChannels) + uint32_t(c)] = c < channels ? in[frame * uint32_t(inChannels) + uint32_t(c)] * data.gain : 0.0f;
        return 0;
    }

    // Values are stored as given, without clamping to the published range. An unknown index
    // returns 1 and changes nothing.
    int32_t GainSetParameter(EffectState* state, int32_t index, float value)
    {
        GainData& data = *static_cast<GainData*>(state->effectData);
        if (index == 0)
            data.gain = value;
        else if (index == 1)
            data.fail = value;
        else
            return 1;
        return 0;
    }

    int32_t GainGetParameter(EffectState* state, int32_t index, float* value, char* valueText)
    {
        const GainData& data = *static_cast<GainData*>(state->effectData);
        // Checked before either output is touched, so a bad index leaves both as they were. Each
        // output is optional, and valueText needs room for 32 bytes; a gain of 0.5 is written as
        // "0.50".
        if (index != 0 && index != 1)
            return 1;
        if (value != nullptr)
            *value = index == 0 ? data.gain : data.fail;
        if (valueText != nullptr)
            std::snprintf(valueText, 32, "%.2f", double(index == 0 ? data.gain : data.fail));
        return 0;
    }

    int32_t PassThrough(EffectState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels)
    {
        // One byte count fits both buffers only when the layouts match: 256 stereo frames are 256
        // * 2 * 4 = 2048 bytes. With differing counts out is left as it came, and the call still
        // succeeds.
        if (inChannels == outChannels)
            std::memcpy(out, in, size_t(length) * size_t(outChannels) * sizeof(float));
        return 0;
    }

    int32_t SideChainProcess(EffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels)
    {
        {
            std::lock_guard<std::mutex> held(s_Lock);
            // Must be read during the process call, because the Read trampoline clears the buffer
            // once the call returns. A block without a buffer adds -1, which keeps the list at one
            // value a block and differs from the 0 of a silent buffer.
            s_SideChainSeen.push_back(state->sideChainBuffer != nullptr ? state->sideChainBuffer[0] : -1.0f);
        }
        return PassThrough(state, in, out, length, inChannels, outChannels);
    }

    int32_t LogCreate(EffectState* state)
    {
        char entry[96];
        // Shows whether spatializer data was in place by the time create ran. The trampoline
        // allocates it before this call for effects flagged kSpatializer.
        std::snprintf(entry, sizeof(entry), "create %s spatializer %s", NameOf(state), state->spatializerData != nullptr ? "yes" : "no");
        Log(entry);
        return 0;
    }

    int32_t LogRelease(EffectState* state)
    {
        Log(std::string("release ") + NameOf(state));
        return 0;
    }

    // GainSetParameter and GainGetParameter use the positions in this array as their indices, so
    // the order must stay in step with them.
    const AudioPluginParameterDefinition kGainParameters[2] = {
        { "Gain", "x", "The gain applied", 0.0f, 1.0f, 0.5f, {} },
        { "Fail", "", "Above 0.5 the process fails", 0.0f, 1.0f, 0.0f, {} },
    };

    AudioPluginEffectDefinition Definition(const char* name, uint64_t flags)
    {
        // Zeroing leaves the parameters and the optional callbacks null, and the trampolines
        // answer a null callback with success.
        AudioPluginEffectDefinition definition = {};
        // Pads the rest of the 32 bytes with zeros. A name must stay under 32 characters to keep
        // its terminator; the longest here, "Plug-in Spatializer", has 19.
        std::strncpy(definition.name, name, sizeof(definition.name));
        definition.flags = flags;
        definition.create = &LogCreate;
        definition.release = &LogRelease;
        definition.process = &PassThrough;
        return definition;
    }

    AudioPluginEffectDefinition GainDefinition()
    {
        AudioPluginEffectDefinition definition = Definition("Plug-in Gain", 0);
        definition.numParameters = 2;
        definition.parameters = kGainParameters;
        definition.create = &GainCreate;
        definition.release = &GainRelease;
        definition.process = &GainProcess;
        definition.setFloatParameter = &GainSetParameter;
        definition.getFloatParameter = &GainGetParameter;
        return definition;
    }

    AudioPluginEffectDefinition SideChainDefinition()
    {
        AudioPluginEffectDefinition definition = Definition("Plug-in Side Chain", AudioPluginEffectDefinition::kSideChainTarget);
        // Without create and release this effect adds nothing to the log. It is seen only through
        // its recorded samples, and it also covers the host's path for callbacks left out.
        definition.create = nullptr;
        definition.release = nullptr;
        definition.process = &SideChainProcess;
        return definition;
    }

    // The host receives pointers to these definitions, so they live at namespace scope for as long
    // as the library is loaded.
    const AudioPluginEffectDefinition s_Gain = GainDefinition();
    const AudioPluginEffectDefinition s_Spatializer = Definition("Plug-in Spatializer", AudioPluginEffectDefinition::kSpatializer);
    const AudioPluginEffectDefinition s_Listener = Definition("Plug-in Listener", AudioPluginEffectDefinition::kUsesListenerData);
    const AudioPluginEffectDefinition s_SideChain = SideChainDefinition();
    const AudioPluginEffectDefinition s_Decoder = Definition("Plug-in Decoder", AudioPluginEffectDefinition::kAmbisonicDecoder);
    const AudioPluginEffectDefinition s_OldEcho = Definition("Old Echo", 0);
    const AudioPluginEffectDefinition s_NewEcho = Definition("New Echo", 0);
    // The first index is the scan. Both rows share the same five definitions and differ only in
    // the last slot, so a rescan sees one effect go and another arrive while the rest keep their
    // addresses.
    const AudioPluginEffectDefinition* const s_Scans[2][6] = {
        { &s_Gain, &s_Spatializer, &s_Listener, &s_SideChain, &s_Decoder, &s_OldEcho },
        { &s_Gain, &s_Spatializer, &s_Listener, &s_SideChain, &s_Decoder, &s_NewEcho },
    };
}

TEST_PLUGIN_EXPORT int32_t TrelmGetAudioEffectDefinitions(const AudioPluginEffectDefinition* const** definitions)
{
    *definitions = s_Scans[s_Scan];
    // Must equal the row length of s_Scans, as the host has no other way to learn the array's
    // size.
    return 6;
}

TEST_PLUGIN_EXPORT void TrelmTestAudioPluginSetScan(int32_t scan)
{
    // Any nonzero value selects scan 1, which keeps the index inside s_Scans. The choice shows at
    // the next call of TrelmGetAudioEffectDefinitions.
    s_Scan = scan != 0 ? 1 : 0;
}

// The calls logged since the last take, comma-separated; the ticks the gain effect saw and the
// first side-chain sample the side-chain effect saw, a value a block.
TEST_PLUGIN_EXPORT void TrelmTestAudioPluginTake(std::string* log, std::vector<uint64_t>* ticks, std::vector<float>* sideChain)
{
    // Held over both the copies and the clears, so an entry logged meanwhile lands wholly in this
    // take or in the next. A null argument skips its copy, but its record is cleared all the same.
    std::lock_guard<std::mutex> held(s_Lock);
    if (log != nullptr)
        *log = s_Log;
    if (ticks != nullptr)
        *ticks = s_Ticks;
    if (sideChain != nullptr)
        *sideChain = s_SideChainSeen;
    s_Log.clear();
    // Without this, an effect that goes on processing would be missing from the next take, because
    // its entry would still count as a repeat.
    s_LastEntry.clear();
    s_Ticks.clear();
    s_SideChainSeen.clear();
}
