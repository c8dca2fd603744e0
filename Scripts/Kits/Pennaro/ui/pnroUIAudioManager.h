#pragma once
// pnroUIAudioManager: the one component that plays UI sound clips, through one audio source, at
// the global listener volume. Found or made on demand; not kept across scene loads. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class AudioClip;
class AudioSource;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;

inline constexpr char kUIAudioManagerObjectName[] = "pnroUIAudioManager";

class pnroUIAudioManager : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIAudioManager, TE::MonoBehaviour)
public:
    // The live one held, else the first loaded, else a new one on its own object.
    static pnroUIAudioManager* Shared();
    void PlayClip(TE::AudioClip* clip);
    void Awake();

    TE::AudioSource* playbackSource;

    static inline pnroUIAudioManager* activeManager = nullptr;
};

void RegisterUIAudioManager(Tarnix::Image* game);
} // namespace Pennaro
