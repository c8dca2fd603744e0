/*
 * Supplies the default release operation, which does nothing with the system.
 */
#include "Modules/Audio/Public/Director/AudioPlayable.h"

void AudioPlayable::ReleaseResources(AudioKit::System*)
{
}
