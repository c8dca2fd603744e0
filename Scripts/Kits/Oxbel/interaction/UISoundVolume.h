#pragma once
// UISoundVolume: binds the slider on its object to the kit's interface sound volume (read as it
// wakes, stored as the slider changes) ("Oxbel/Interaction/Sound Volume"). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class UISoundVolume : public TE::MonoBehaviour
{
    TARNIX_CLASS(UISoundVolume, TE::MonoBehaviour)
public:
    void Awake();
    void OnChange();
};

void RegisterUISoundVolume(Tarnix::Image* game);
} // namespace Oxbel
