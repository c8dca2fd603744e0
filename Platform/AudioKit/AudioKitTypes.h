#pragma once
// The audio kit's codes, flags and plain records. Every kit call returns a Result; 0 is success.
#include <cstdint>

namespace AudioKit
{
// Results. The texts are in ResultText (AudioKitResults.cpp); codes above ResultLastCode read
// "Unknown error.".
enum Result : int32_t
{
    ResultOk = 0,
    ResultInvalidCall = 1,           // the call does not apply to this object
    ResultDspConnection = 5,         // no such connection
    ResultDspLoop = 9,               // the connection would close a loop
    ResultNoFreeChannel = 10,        // every virtual channel is in use
    ResultFileBad = 19,
    ResultFileCouldNotSeek = 20,     // a file hook could not seek (a download not yet complete)
    ResultFileEndOfData = 22,
    ResultFileNotFound = 23,
    ResultFormat = 25,               // a sound format the kit does not open
    ResultInitialized = 29,          // only before init
    ResultTimeout = 30,              // a file hook gave up waiting (a download that never learns its size)
    ResultNotInitialized = 31,       // only after init
    ResultFileHandle = 33,
    ResultInvalidFloat = 35,         // a NaN or infinite parameter
    ResultInvalidHandle = 36,        // a stale or foreign handle
    ResultInvalidParam = 37,
    ResultInvalidPosition = 38,
    ResultInvalidSpeakerMode = 39,
    ResultMemory = 43,
    ResultNotReady = 54,
    ResultOutputDriver = 58,         // no such driver
    ResultOutputFormat = 59,
    ResultOutputInit = 60,           // the output device did not start
    ResultUnsupported = 80,
    ResultLastCode = 95
};

// Text of a result for messages: never null.
const char* ResultText(int32_t result);

// Kit memory types handed to the memory hooks.
enum MemoryType : uint32_t
{
    MemoryStreamFile = 1,
    MemoryStreamDecode = 2,
    MemorySample = 4,
    MemoryOther = 8
};

// Memory hooks (process-wide; set before the first system exists). Blocks are 16-byte aligned.
using AllocateHook = void* (*)(uint32_t size, uint32_t memoryType);
using ReallocateHook = void* (*)(void* block, uint32_t size, uint32_t memoryType);
using FreeHook = void (*)(void* block, uint32_t memoryType);

// Output types of SetOutput.
enum OutputType : int32_t
{
    OutputAutomatic = 0,   // the platform's audio service (SDL2)
    OutputNoSound = 2,     // a paced thread that mixes and discards
    OutputMemory = 100,    // no thread: the caller pumps MixFrames and reads the block buffer
    OutputWaveFile = 101,  // the mix goes to a float WAV file (SetOutputFile)
    OutputSdl = 102        // SDL2 audio; SDL's callback thread is the mixer thread
};

// Speaker modes: 1 mono, 2 stereo, 3 quad, 4 surround, 5 5.1, 6 7.1, 7 matrix-encoded (mixed
// as stereo).
enum SpeakerMode : int32_t
{
    SpeakerMono = 1,
    SpeakerStereo = 2,
    SpeakerQuad = 3,
    SpeakerSurround = 4,
    Speaker5Point1 = 5,
    Speaker7Point1 = 6,
    SpeakerMatrixSurround = 7
};
int SpeakerModeChannels(int32_t speakerMode); // 0 for an unknown mode

// Sample formats of sounds and of the software mixer.
enum SampleFormat : int32_t
{
    FormatNone = 0,
    FormatPcm8 = 1,
    FormatPcm16 = 2,
    FormatPcm24 = 3,
    FormatPcm32 = 4,
    FormatPcmFloat = 5
};
int SampleFormatBits(int32_t format); // 0 for FormatNone and unknown formats

// The mixer's resampler (SetSoftwareFormat): band-limited (a windowed-sinc converter, the
// default) or linear interpolation.
enum ResamplerType : int
{
    ResamplerDefault = 0, // band-limited
    ResamplerLinear = 1,
    ResamplerBandLimited = 2
};

// Mode bits of sounds and channels.
enum ModeBits : uint32_t
{
    ModeLoopOff = 0x1,
    ModeLoopNormal = 0x2,
    ModeLoopBidi = 0x4,
    Mode2D = 0x8,
    Mode3D = 0x10,
    ModeHardware = 0x20,                // one mixer here: the same as software
    ModeSoftware = 0x40,
    ModeCreateStream = 0x80,            // decoded while it plays; one channel at a time
    ModeCreateSample = 0x100,           // decoded whole at open (the default)
    ModeCreateCompressedSample = 0x200, // the bytes are kept; each channel decodes its own copy
    ModeOpenUser = 0x400,               // an empty sound of the info's length, filled through Lock
    ModeOpenMemory = 0x800,             // the data is copied
    ModeOpenRaw = 0x1000,               // PCM whose format, channels and rate come from the info
    ModeAccurateTime = 0x4000,          // accepted: lengths are always exact here
    ModeMpegSearch = 0x8000,            // accepted
    ModeNonBlocking = 0x10000,          // opened on the loader thread, polled through the open state
    ModeIgnoreTags = 0x2000000,         // accepted
    ModeOpenMemoryPoint = 0x10000000    // the data is read where it is (caller keeps it alive)
};

// Sound types: what the bytes were (GetFormat) and the suggested type of the info, which only
// says what to try first (the kit sniffs the bytes).
enum SoundType : int32_t
{
    SoundTypeUnknown = 0,
    SoundTypeAac = 1,
    SoundTypeAiff = 2,
    SoundTypeFlac = 7,
    SoundTypeBank = 8,
    SoundTypeMpeg = 13,
    SoundTypeOggVorbis = 14,
    SoundTypeRaw = 16,
    SoundTypeUser = 19,
    SoundTypeWav = 20
};

enum TimeUnit : uint32_t
{
    TimeUnitMs = 1,
    TimeUnitPcm = 2,
    TimeUnitPcmBytes = 4
};

// Channel delays on the DSP clock (in output frames): start, end and pause at a clock value.
enum DelayType : int32_t
{
    DelayEndMs = 0,            // stored only
    DelayDspClockStart = 1,
    DelayDspClockEnd = 2,
    DelayDspClockPause = 3,
    DelayTypeCount = 4
};

enum OpenState : int32_t
{
    OpenStateReady = 0,
    OpenStateLoading = 1,
    OpenStateError = 2
};

// System callback types.
enum SystemCallbackType : int32_t
{
    SystemDeviceListChanged = 0,
    SystemMixBegin = 12,   // data1: the block buffer (float, interleaved), data2: frames
    SystemMixEnd = 13,     // the same buffer after the mix: the callback may add to it
    SystemUnitSilenced = 14 // from Update, once per unit: a block of the unit's output was not finite, or
                            // its read failed, and was silenced (data1: its name, data2: the result, 35
                            // for a non-finite sample)
};

enum ChannelCallbackType : int32_t
{
    ChannelEnd = 0
};

// Driver capability bits.
enum DriverCaps : uint32_t
{
    CapsSoftware = 0x1,
    CapsOutputFloat = 0x2,
    CapsMultichannel = 0x4
};

struct Vector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// File hooks: every path CreateSound gets is read through them. handle and userData are the
// hooks' own (userData: the sound info's). A read that reaches the end answers
// ResultFileEndOfData with the bytes it got; any other failure ends the sound's data there.
using FileOpenHook = Result (*)(const char* name, uint32_t* fileSize, void** handle, void* userData);
using FileCloseHook = Result (*)(void* handle, void* userData);
using FileReadHook = Result (*)(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
using FileSeekHook = Result (*)(void* handle, uint32_t position, void* userData);

// The extended information of CreateSound; size must be sizeof(CreateSoundInfo) (216).
struct CreateSoundInfo
{
    uint32_t size = 216;
    // Bytes of the resource: of the data (open-memory), of the file from fileOffset (0: to its
    // end), or of the frames (open-user). A resource is [fileOffset, fileOffset + length).
    uint32_t length = 0;
    uint32_t fileOffset = 0;
    int32_t numChannels = 0;       // open-raw / open-user: 1..8
    int32_t defaultFrequency = 0;  // open-raw / open-user: Hz
    int32_t format = FormatNone;   // open-raw / open-user
    uint32_t decodeBufferSize = 16384; // frames a stream decodes ahead (0: the default)
    int32_t suggestedSoundType = SoundTypeUnknown;
    // This sound's file hooks instead of the system's (all four, or none).
    FileOpenHook fileOpen = nullptr;
    FileCloseHook fileClose = nullptr;
    FileReadHook fileRead = nullptr;
    FileSeekHook fileSeek = nullptr;
    void* userData = nullptr;      // the sound's initial user data, and the file hooks'
    uint8_t reserved[144] = {};    // keeps the size callers write
};
static_assert(sizeof(CreateSoundInfo) == 216, "callers fill in 216");

// Reverb properties of a channel: stored and returned, not mixed.
struct ReverbChannelProperties
{
    int32_t direct = 0;
    int32_t room = 0;
    uint32_t flags = 0;
    uint32_t connectionPoint = 0;
    uint32_t instance = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(ReverbChannelProperties) == 24, "copied whole by the sound layer");

struct ReverbProperties
{
    int32_t instance = 0;
    int32_t environment = -1;
    float environmentSize = 7.5f;
    float diffusion = 1.0f;
    int32_t room = -1000;
    float decayTime = 1.49f;
    uint32_t flags = 0;
};

struct Guid
{
    uint8_t bytes[16] = {};
};
} // namespace AudioKit
