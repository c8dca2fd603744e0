#pragma once
// TrelmEngine.Playables: the values the native playable graph hands its script behaviours (the
// playable's handle, the playable, the frame's data, laid out as the native records) and
// PlayableBehaviour, the base of script playables. The graph calls a behaviour's callbacks by
// name on the derived class; the base's bodies do nothing. A handle is compared by node and
// version; whether it still reaches a playable, and of which class, the engine answers.
#include "Platform/Tarnix/Object.h"
#include "Platform/Tarnix/TypeObject.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Playables
{
struct PlayableHandle
{
    TARNIX_VALUE_TYPE(PlayableHandle)
    void* m_Handle;
    uint32_t m_Version;

    static PlayableHandle GetNull() { return s_Null; }
    static bool CompareVersion(const PlayableHandle& lhs, const PlayableHandle& rhs)
    {
        return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
    }
    static bool op_Equality(PlayableHandle x, PlayableHandle y) { return CompareVersion(x, y); }
    static bool op_Inequality(PlayableHandle x, PlayableHandle y) { return !CompareVersion(x, y); }
    bool Equals(const PlayableHandle& other) const { return CompareVersion(*this, other); }
    // Only a box of exactly PlayableHandle with the same words.
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    // False for the null handle and for one whose playable was destroyed.
    bool IsValid() const;
    // The type object of the playable's class; a null or stale handle raises what the engine
    // reports.
    Tarnix::TypeObject* GetPlayableType() const;
    // Whether the playable is of exactly T's class (derived classes do not count).
    template<class T>
    bool IsPlayableOfType() const
    {
        return Tarnix::GetClassFromTypeObject(GetPlayableType()) == T::StaticClass();
    }

    static const PlayableHandle s_Null;
};
static_assert(sizeof(PlayableHandle) == 16);

struct Playable
{
    TARNIX_VALUE_TYPE(Playable)
    PlayableHandle m_Handle;
};

} // namespace Playables

// TrelmEngine.Experimental.Playables: playables of the camera, material-effect and texture-mixer
// kinds, each one handle, equal when the handles' node and version are.
namespace Experimental::Playables
{
#define TRELM_EXPERIMENTAL_PLAYABLE(Name)                                          \
    struct Name                                                                    \
    {                                                                              \
        TARNIX_VALUE_TYPE(Name)                                                    \
        TrelmEngine::Playables::PlayableHandle m_Handle;                           \
        bool Equals(const Name& other) const                                       \
        {                                                                          \
            return TrelmEngine::Playables::PlayableHandle::CompareVersion(m_Handle, other.m_Handle); \
        }                                                                          \
    };
TRELM_EXPERIMENTAL_PLAYABLE(CameraPlayable)
TRELM_EXPERIMENTAL_PLAYABLE(MaterialEffectPlayable)
TRELM_EXPERIMENTAL_PLAYABLE(TextureMixerPlayable)
#undef TRELM_EXPERIMENTAL_PLAYABLE
} // namespace Experimental::Playables

namespace Playables
{

struct FrameData
{
    TARNIX_VALUE_TYPE(FrameData)
    uint64_t m_FrameID;
    double m_DeltaTime;
    float m_Weight;
    float m_EffectiveWeight;
    double m_EffectiveParentDelay;
    float m_EffectiveParentSpeed;
    float m_EffectiveSpeed;
    int32_t m_Flags;
    PlayableHandle m_Output;
};
static_assert(sizeof(FrameData) == 64);

class PlayableBehaviour : public Tarnix::Object
{
    TARNIX_CLASS(PlayableBehaviour, Tarnix::Object)
public:
    void OnGraphStart(Playable) {}
    void OnGraphStop(Playable) {}
    void OnPlayableCreate(Playable) {}
    void OnPlayableDestroy(Playable) {}
    void OnBehaviourPlay(Playable, FrameData) {}
    void OnBehaviourPause(Playable, FrameData) {}
    void PrepareFrame(Playable, FrameData) {}
    void ProcessFrame(Playable, FrameData, Tarnix::Object*) {}
};

void RegisterPlayables(Tarnix::Image* coreModule);
} // namespace Playables
} // namespace TrelmEngine
