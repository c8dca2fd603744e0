#pragma once
// The audio kit: a software mixer with channels, channel groups and a graph of DSP units, driven
// by a system object. Map:
//   handles ........ Sound, Channel, ChannelGroup, Dsp, DspConnection, Reverb (value types with a
//                    generation: a handle to a released object answers ResultInvalidHandle)
//   DSP units ...... DspDescription, DspState, DspParameterDescription
//   System ......... create, configure before Init, Init/Close/Release, Update, objects, queries
//
// Threads: every call may come from any thread; the kit's state is guarded by one lock that is
// never held while a user callback runs, so callbacks may call back into the kit (and release
// what they like). Changes reach the mixer through a command list applied at block boundaries.
// Callbacks: the channel end callback runs inside Channel::Stop (on the calling thread) or, after
// a natural end, inside System::Update; DSP read callbacks and system callbacks 12/13 run on the
// mixer thread (the thread calling MixFrames for the memory and pumped file outputs).
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
class System;
struct SystemState;
class Channel;
class Dsp;

// A generation-checked reference to a kit object. Copies are cheap; a null handle is {}.
struct HandleId
{
    SystemState* system = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0; // 0: null
    bool operator==(const HandleId& other) const = default;
};

class Sound
{
public:
    Sound() = default;
    explicit Sound(HandleId id) : m_Id(id) {}
    explicit operator bool() const { return m_Id.generation != 0; }
    bool operator==(const Sound& other) const = default;
    const HandleId& Id() const { return m_Id; }

    Result GetOpenState(OpenState* state, uint32_t* percentBuffered, bool* starving) const;
    Result GetNumSubSounds(int* count) const;
    Result GetSubSound(int index, Sound* subSound) const;
    Result SetUserData(void* userData);
    Result GetUserData(void** userData) const;
    // type: the suggested sound type it was opened with; format and bits of the stored samples
    // (the kit keeps PCM as 32-bit float); channels 1..8.
    Result GetFormat(int32_t* type, int32_t* format, int* channels, int* bits) const;
    Result GetDefaults(float* frequency, int* priority) const;
    Result GetLength(uint32_t* length, uint32_t timeUnit) const;
    // Direct access to the float samples (byte offsets); the data wraps into ptr2 when the range
    // passes the end. Writes reach channels playing the sound from the next block.
    Result Lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* length1, uint32_t* length2);
    Result Unlock(void* ptr1, void* ptr2, uint32_t length1, uint32_t length2);
    Result SetLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit);
    Result GetLoopPoints(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) const;
    Result SetMode(uint32_t mode);
    Result GetMode(uint32_t* mode) const;
    // Stops every channel playing it (their end callbacks run) and frees it.
    Result Release();

private:
    HandleId m_Id;
};

class ChannelGroup;
class DspConnection;

using ChannelCallback = Result (*)(Channel channel, int32_t type, void* data1, void* data2);
// Gain for a 3-D channel at a distance from listener 0 (mixer thread).
using RolloffCallback = float (*)(Channel channel, float distance);
using SystemCallback = Result (*)(System* system, int32_t type, void* data1, void* data2);

class Channel
{
public:
    Channel() = default;
    explicit Channel(HandleId id) : m_Id(id) {}
    explicit operator bool() const { return m_Id.generation != 0; }
    bool operator==(const Channel& other) const = default;
    const HandleId& Id() const { return m_Id; }

    Result SetUserData(void* userData);
    Result GetUserData(void** userData) const;
    Result SetCallback(ChannelCallback callback);
    // Hz; a negative frequency plays backwards (a backwards start at position 0 begins at the
    // last frame).
    Result SetFrequency(float frequency);
    Result GetFrequency(float* frequency) const;
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;
    Result SetPan(float pan); // -1 left .. 1 right, equal power
    Result GetPan(float* pan) const;
    Result Set3DPanLevel(float level); // 0: the 2-D pan only .. 1: the 3-D direction only
    Result Get3DPanLevel(float* level) const;
    Result SetPaused(bool paused);
    Result GetPaused(bool* paused) const;
    Result SetMute(bool mute);
    Result GetMute(bool* mute) const;
    Result SetPriority(int priority); // 0 most important .. 256 least
    Result GetPriority(int* priority) const;
    Result SetMode(uint32_t mode); // loop and 2-D/3-D bits
    Result GetMode(uint32_t* mode) const;
    Result Set3DAttributes(const Vector3* position, const Vector3* velocity);
    Result Get3DAttributes(Vector3* position, Vector3* velocity) const;
    Result Set3DMinMaxDistance(float minDistance, float maxDistance);
    Result Get3DMinMaxDistance(float* minDistance, float* maxDistance) const;
    Result Set3DSpread(float degrees);
    Result Get3DSpread(float* degrees) const;
    Result SetChannelGroup(ChannelGroup group);
    Result GetChannelGroup(ChannelGroup* group) const;
    // DSP-clock delays in output frames (high and low words); 0 clears one. A start delay keeps
    // the channel silent until that frame, an end delay ends it there, a pause delay pauses it.
    Result SetDelay(int32_t delayType, uint32_t high, uint32_t low);
    Result GetDelay(int32_t delayType, uint32_t* high, uint32_t* low) const;
    Result SetReverbProperties(const ReverbChannelProperties* properties);
    Result GetReverbProperties(ReverbChannelProperties* properties) const;
    Result SetPosition(uint32_t position, uint32_t timeUnit);
    Result GetPosition(uint32_t* position, uint32_t timeUnit) const;
    Result IsPlaying(bool* playing) const;
    Result IsVirtual(bool* isVirtual) const;
    Result GetCurrentSound(Sound* sound) const;
    Result GetDSPHead(Dsp* head) const;
    // Puts the unit above the channel's current head (units process in the order added).
    Result AddDSP(Dsp dsp, DspConnection* connection);
    // The end callback runs inside, on this thread; the handle is dead afterwards.
    Result Stop();

private:
    HandleId m_Id;
};

class ChannelGroup
{
public:
    ChannelGroup() = default;
    explicit ChannelGroup(HandleId id) : m_Id(id) {}
    explicit operator bool() const { return m_Id.generation != 0; }
    bool operator==(const ChannelGroup& other) const = default;
    const HandleId& Id() const { return m_Id; }

    // Makes child a child of this group, taking it from its old parent.
    Result AddGroup(ChannelGroup child);
    Result GetParentGroup(ChannelGroup* parent) const;
    Result GetNumGroups(int* count) const;
    Result GetGroup(int index, ChannelGroup* group) const;
    Result GetNumChannels(int* count) const;
    Result GetName(char* name, int length) const;
    Result GetDSPHead(Dsp* head) const;
    Result AddDSP(Dsp dsp, DspConnection* connection);
    Result SetVolume(float volume);   // multiplies every channel below
    Result GetVolume(float* volume) const;
    Result SetPitch(float pitch);     // multiplies the frequency of every channel below
    Result GetPitch(float* pitch) const;
    Result SetMute(bool mute);        // silence below; positions go on
    Result GetMute(bool* mute) const;
    Result SetAudibilityFactor(float factor); // weighs the channels below when voices are ranked
    Result GetAudibilityFactor(float* factor) const;
    // Its channels and child groups move to its parent; the master group is not released.
    Result Release();

private:
    HandleId m_Id;
};

class DspConnection
{
public:
    DspConnection() = default;
    explicit DspConnection(HandleId id) : m_Id(id) {}
    explicit operator bool() const { return m_Id.generation != 0; }
    bool operator==(const DspConnection& other) const = default;
    const HandleId& Id() const { return m_Id; }

    Result SetMix(float level);
    Result GetMix(float* level) const;
    Result GetInputUnit(Dsp* unit) const;
    Result GetOutputUnit(Dsp* unit) const;

private:
    HandleId m_Id;
};

struct DspState;

// One parameter of a unit.
struct DspParameterDescription
{
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    char name[16] = {};
    char label[16] = {};
    const char* description = nullptr;
};

// A unit made by the caller. Callbacks get the unit's state; read runs on the mixer thread, the
// others on the thread of the call that causes them (create inside CreateDSP; release when the
// mixer has let the unit go: inside Update, Close or the memory output's MixFrames).
struct DspDescription
{
    char name[32] = {};
    uint32_t version = 0;
    int channels = 0; // 0: the output's channel count (every unit runs at that count)
    Result (*create)(DspState* state) = nullptr;
    Result (*release)(DspState* state) = nullptr;
    Result (*reset)(DspState* state) = nullptr;
    // in and out hold length frames of channels floats each, interleaved.
    Result (*read)(DspState* state, const float* in, float* out, uint32_t length, int inChannels, int outChannels) = nullptr;
    Result (*setPosition)(DspState* state, uint32_t position) = nullptr;
    Result (*setParameter)(DspState* state, int index, float value) = nullptr;
    Result (*getParameter)(DspState* state, int index, float* value, char* valueText) = nullptr;
    int numParameters = 0;
    const DspParameterDescription* parameters = nullptr; // copied at creation
    void* userData = nullptr;
};

class Dsp
{
public:
    Dsp() = default;
    explicit Dsp(HandleId id) : m_Id(id) {}
    explicit operator bool() const { return m_Id.generation != 0; }
    bool operator==(const Dsp& other) const = default;
    const HandleId& Id() const { return m_Id; }

    Result GetNumInputs(int* count) const;
    Result GetInput(int index, Dsp* input, DspConnection* connection) const;
    Result GetNumOutputs(int* count) const;
    Result GetOutput(int index, Dsp* output, DspConnection* connection) const;
    // input feeds this unit from the next block; the connection's mix level starts at 1.
    Result AddInput(Dsp input, DspConnection* connection);
    Result DisconnectFrom(Dsp other);
    Result DisconnectAll(bool inputs, bool outputs);
    // Takes the unit out of its chain: each of its inputs is connected to each of its outputs.
    Result Remove();
    Result GetInfo(char* name, uint32_t* version, int* channels, int* configWidth, int* configHeight) const;
    Result SetBypass(bool bypass);  // the summed input passes unchanged
    Result GetBypass(bool* bypass) const;
    Result SetActive(bool active);  // an inactive unit outputs silence and pulls no input
    Result GetActive(bool* active) const;
    Result GetNumParameters(int* count) const;
    Result GetParameterInfo(int index, DspParameterDescription* description) const;
    Result SetParameter(int index, float value);
    Result GetParameter(int index, float* value, char* valueText, int valueTextLength) const;
    Result SetUserData(void* userData);
    Result GetUserData(void** userData) const;
    Result GetType(int32_t* type) const;
    Result Reset();
    // Disconnects it; its release callback runs when the mixer has let it go.
    Result Release();

private:
    HandleId m_Id;
};

// What a unit's callbacks get: the system, the unit and the plug-in data (the description's
// user data at creation; the create callback may replace it).
struct DspState
{
    System* system = nullptr;
    Dsp unit;
    void* pluginData = nullptr;
};

// Reverbs: stored, never mixed (the engine's reverb zones only place and configure them).
class Reverb
{
public:
    Reverb() = default;
    explicit Reverb(HandleId id) : m_Id(id) {}
    explicit operator bool() const { return m_Id.generation != 0; }
    const HandleId& Id() const { return m_Id; }

    Result SetActive(bool active);
    Result GetActive(bool* active) const;
    Result Set3DAttributes(const Vector3* position, float minDistance, float maxDistance);
    Result Get3DAttributes(Vector3* position, float* minDistance, float* maxDistance) const;
    Result SetProperties(const ReverbProperties* properties);
    Result GetProperties(ReverbProperties* properties) const;
    Result Release();

private:
    HandleId m_Id;
};

// An output plug-in as registered: the kit keeps it and answers its driver queries, but never
// mixes into it.
struct OutputPluginDescription
{
    char name[64] = {};
    uint32_t version = 0;
    Result (*getNumDrivers)(void* pluginState, int* count) = nullptr;
    Result (*getDriverName)(void* pluginState, int index, char* name, int length) = nullptr;
    Result (*init)(void* pluginState, int sampleRate, int channels, int32_t* format) = nullptr;
};

// The recorder made for a registered output plug-in with two settings. The kit never switches
// its output to the plug-in, so nothing is recorded; the owner releases it (Release of the
// system releases what is left).
class OutputRecorder
{
public:
    OutputRecorder() = default;
    explicit OutputRecorder(HandleId id) : m_Id(id) {}
    explicit operator bool() const { return m_Id.generation != 0; }
    const HandleId& Id() const { return m_Id; }

    // The plug-in handle and the two settings it was made with.
    Result GetSettings(uint32_t* pluginHandle, int32_t* first, int32_t* second) const;
    Result Release();

private:
    HandleId m_Id;
};

class System
{
public:
    // Setup (before Init; ResultInitialized afterwards).
    Result GetVersion(uint32_t* version) const;
    Result SetStreamBufferSize(uint32_t size, uint32_t timeUnit);
    Result GetStreamBufferSize(uint32_t* size, uint32_t* timeUnit) const;
    Result SetOutput(int32_t outputType);
    Result GetOutput(int32_t* outputType) const;
    // The file of the WAV output; paced: a thread writes in real time, otherwise MixFrames does.
    Result SetOutputFile(const char* path, bool paced);
    Result GetNumDrivers(int* count);
    Result GetDriverInfo(int index, char* name, int nameLength, Guid* id);
    Result GetDriverCaps(int index, uint32_t* caps, int* outputRate, int32_t* speakerMode);
    // After Init the output restarts on the new driver; ResultOutputInit leaves no output running.
    Result SetDriver(int index);
    Result GetDriver(int* index) const;
    Result SetSpeakerMode(int32_t speakerMode);
    Result GetSpeakerMode(int32_t* speakerMode) const;
    Result SetDSPBufferSize(uint32_t length, int count); // frames per block 64..8192, 2..16 blocks
    Result GetDSPBufferSize(uint32_t* length, int* count) const;
    Result SetSoftwareFormat(int sampleRate, int32_t format, int numOutputChannels, int maxInputChannels, int resampler);
    Result GetSoftwareFormat(int* sampleRate, int32_t* format, int* numOutputChannels, int* maxInputChannels, int* resampler, int* bits) const;
    Result SetSoftwareChannels(int count); // real voices mixed; the rest play virtual
    Result GetSoftwareChannels(int* count) const;
    Result SetCallback(SystemCallback callback);
    Result Set3DRolloffCallback(RolloffCallback callback);
    // The hooks every path of CreateSound is read through (all four, or none for the kit's
    // own stdio); a sound's info may bring its own. blockAlign is accepted and ignored.
    Result SetFileSystem(FileOpenHook open, FileCloseHook close, FileReadHook read, FileSeekHook seek, int blockAlign);
    Result RegisterOutputPlugin(const OutputPluginDescription* description, uint32_t* handle);
    // Any time: ResultInvalidHandle for a plug-in handle RegisterOutputPlugin did not give.
    Result CreateOutputRecorder(uint32_t pluginHandle, int32_t first, int32_t second, OutputRecorder* recorder);
    // Recorders alive now.
    Result GetOutputRecorderCount(int* count) const;

    // maxChannels: virtual channels 1..4095. sessionData is accepted and ignored.
    Result Init(int maxChannels, uint32_t flags, void* sessionData);
    // Stops every channel (end callbacks run), releases every group, unit, sound and reverb and
    // stops the output; the system can be configured and initialised again.
    Result Close();
    // Close, then the system object is gone. ResultInvalidCall while a callback of this system
    // runs (the call that made it goes on with the system afterwards).
    Result Release();
    // Main thread, once per frame: end callbacks of channels that ended, device-list changes
    // (system callback 0), release callbacks of units the mixer let go.
    Result Update();

    Result GetMasterChannelGroup(ChannelGroup* group) const;
    Result CreateChannelGroup(const char* name, ChannelGroup* group);
    Result CreateSound(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Sound* sound);
    Result CreateDSP(const DspDescription* description, Dsp* dsp);
    Result CreateDSPByType(int32_t type, Dsp* dsp); // AudioKitDspTypes.h
    Result CreateReverb(Reverb* reverb);
    // channelIndex must be -1 (a free channel). Callers start paused, set parameters, unpause.
    Result PlaySound(int channelIndex, Sound sound, bool paused, Channel* channel);
    Result PlayDSP(int channelIndex, Dsp dsp, bool paused, Channel* channel);
    Result GetChannelsPlaying(int* count) const;

    Result Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result Get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const;
    Result Set3DListenerAttributes(int listener, const Vector3* position, const Vector3* velocity, const Vector3* forward, const Vector3* up);
    Result Get3DListenerAttributes(int listener, Vector3* position, Vector3* velocity, Vector3* forward, Vector3* up) const;

    // Output frames mixed so far.
    Result GetDSPClock(uint32_t* high, uint32_t* low) const;

    // Memory output and unpaced WAV output: mix frames now on the calling thread (whole blocks
    // and a last partial one). The memory output keeps them: BlockBuffer gives the frames of the
    // last call, interleaved floats.
    Result MixFrames(uint32_t frames);
    Result GetMixedFrames(const float** samples, uint32_t* frames, int* channels) const;

    SystemState* State() const { return m_State; }

private:
    friend Result CreateSystem(System** system);
    explicit System(SystemState* state) : m_State(state) {}
    ~System() = default;
    SystemState* m_State;
};

// Process-wide: install before any system exists (ResultInitialized otherwise); null hooks
// restore the kit's own aligned allocation.
Result SetMemoryHooks(AllocateHook allocate, ReallocateHook reallocate, FreeHook free);
Result CreateSystem(System** system);
} // namespace AudioKit
