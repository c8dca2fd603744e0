/*
 * Registers a script class whose audio callback notes what it was handed in static atomics for the
 * tests to read, then scales the array in place, which is how its result gets back to the filter's
 * unit.
 */
#include "Modules/Audio/Public/AudioCustomFilterTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"

namespace AudioFilterTest
{
std::atomic<int> HalvingFilter::s_Calls { 0 };
std::atomic<int> HalvingFilter::s_LastChannels { 0 };
std::atomic<int> HalvingFilter::s_LastLength { 0 };
std::atomic<int> HalvingFilter::s_RaiseOnCall { 0 };

void HalvingFilter::OnAudioFilterRead(Tarnix::ArrayOf<float>* data, int32_t channels)
{
    const int call = ++s_Calls;
    s_LastChannels = channels;
    s_LastLength = data->GetLength();
    // The counters are already updated, so a raising call counts too, but its samples stay
    // unscaled.
    if (call == s_RaiseOnCall.load())
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "the filter fails");
    for (float& sample : *data)
        sample *= 0.5f;
}

void RegisterAudioFilterTestScripts()
{
    Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
    Tarnix::ClassBuilder<HalvingFilter>(game, "Game", "HalvingFilter").Method("OnAudioFilterRead", &HalvingFilter::OnAudioFilterRead);
}
} // namespace AudioFilterTest
