/*
 * Turns the kit's numeric codes into what callers can show or compute with: a result code into an
 * English sentence, a speaker mode into a channel count, a sample format into a bit width. Each
 * function is a range check followed by a lookup in a constant table indexed by the code itself,
 * so the order of a table's entries is part of its meaning. Codes outside the range get a fallback
 * answer instead of a read past the table. Nothing here allocates or keeps state that changes.
 */
#include "Platform/AudioKit/AudioKitTypes.h"

#include <iterator>

namespace AudioKit
{
namespace
{
// Our own wording; the numbers of the codes the callers test are fixed (AudioKitTypes.h).
const char* const kResultTexts[] = {
    "No errors.",
    "The call does not apply to this kind of object.",
    "A channel could not be given to the output.",
    "The requested channel is in use by another sound.",
    "A read callback reported an error.",
    "The connection between the two units does not exist.",
    "A unit reported an error while mixing.",
    "A unit was given a sample format it does not take.",
    "The units are already connected.",
    "The connection would make the unit its own input.",
    "No free channel is left: every virtual channel is in use.",
    "The unit is not of the type this call needs.",
    "The unit is not connected to the mix.",
    "A unit has more connections than the kit allows.",
    "The data is not a sound the kit can read.",
    "The output could not open the file it writes.",
    "The sound is too short for the request.",
    "The sub-sound is not ready to play.",
    "A sub-sound was asked for that the sound does not have.",
    "The file could not be read or closed.",
    "A seek in the file failed.",
    "The file could not be positioned.",
    "The file ended before the data that was asked for.",
    "The file was not found.",
    "A file operation was not allowed.",
    "The sound format is not supported.",
    "The network request was refused.",
    "The network address could not be resolved.",
    "The network connection failed.",
    "This call is only allowed before the system is initialised.",
    "The operation timed out.",
    "The system is not initialised.",
    "The call is not valid in the state the object is in.",
    "The file handle is invalid.",
    "The buffer given is too small.",
    "A parameter is not a finite number (NaN or infinity).",
    "The handle is stale or belongs to another system.",
    "A parameter is outside its range.",
    "The position is outside the sound.",
    "The speaker mode is not valid here.",
    "The sync point does not belong to this sound.",
    "The call cannot run on this thread.",
    "The maximum number of sounds was reached.",
    "Not enough memory.",
    "A memory pool could not be set up.",
    "The sound needs 3-D mode for this call.",
    "The call is not allowed on a sub-sound's parent.",
    "The network stream reported an error.",
    "The network stream is not a sound.",
    "The connection to the network stream was refused.",
    "A network request timed out.",
    "The call is not allowed while the output is running.",
    "The sound has no sub-sounds.",
    "The sound is still opening.",
    "The sound or output is not ready yet; try again later.",
    "The output could not create its buffer.",
    "The output could not be read.",
    "The output driver reported an error.",
    "The output driver does not exist.",
    "The output does not take the requested format.",
    "The output device could not be started.",
    "The output device could not be opened.",
    "The output device is in use by another program.",
    "The output device refused the request.",
    "Recording is not supported by this output.",
    "The reverb instance does not exist.",
    "The reverb channel does not exist.",
    "The channel group is the master group.",
    "The channel group belongs to another system.",
    "The tag was not found in the sound.",
    "The sound is too large for memory.",
    "The sound was cut short.",
    "The sound is streamed and cannot be locked.",
    "The sound is locked.",
    "The sound is not locked.",
    "The plug-in could not be loaded.",
    "The plug-in reported an error.",
    "The plug-in is missing something it needs.",
    "The plug-in version is not supported.",
    "A plug-in's resource is missing.",
    "The operation is not supported by this kit.",
};
// Only the length is checked here: swapping two sentences still compiles and gives both codes the
// wrong text. A new sentence belongs at the index equal to its code, counting from 0, where "No
// errors." sits.
static_assert(std::size(kResultTexts) == ResultUnsupported + 1);
} // namespace

// The returned text is a string literal, so it stays valid for the whole run and must not be
// freed.
const char* ResultText(int32_t result)
{
    // The code is signed, so the test against 0 is needed as well: a negative value would pass the
    // upper bound and index before the table.
    if (result < 0 || result > ResultLastCode)
        return "Unknown error.";
    // The table ends at ResultUnsupported, while accepted codes run on to ResultLastCode. Codes
    // between the two have no entry and share one text.
    return result <= ResultUnsupported ? kResultTexts[result] : "A reserved code.";
}

// Gives 0 for a mode outside the range, so a caller that divides by the count has to test for 0
// first.
int SpeakerModeChannels(int32_t speakerMode)
{
    // Indexed by the mode's value: 5 gives 6 channels and 6 gives 8, but 7 drops back to 2, so a
    // higher mode does not mean more channels.
    static const int kChannels[] = {0, 1, 2, 4, 5, 6, 8, 2};
    return speakerMode >= SpeakerMono && speakerMode <= SpeakerMatrixSurround ? kChannels[speakerMode] : 0;
}

// Gives bits per sample of one channel, or 0 for a value outside the range.
int SampleFormatBits(int32_t format)
{
    // The last two entries are both 32, so the width alone cannot tell those formats apart.
    static const int kBits[] = {0, 8, 16, 24, 32, 32};
    return format >= FormatNone && format <= FormatPcmFloat ? kBits[format] : 0;
}
} // namespace AudioKit
