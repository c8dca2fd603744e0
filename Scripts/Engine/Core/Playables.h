#pragma once
// TrelmEngine.Playables: the values the native playable graph hands its script code (the
// playable's and the output's handles, the playable, the output, the graph, the frame's data,
// laid out as the native records), PlayableBehaviour and PlayableAsset, the bases of script
// playables, and the interfaces the graph calls by name. The graph calls a behaviour's callbacks
// by name on the derived class; the base's bodies do nothing. A handle is compared by node and
// version; whether it still reaches a playable, and of which class, the engine answers.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Object.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/EngineObjects.h"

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

struct PlayableOutputHandle
{
    TARNIX_VALUE_TYPE(PlayableOutputHandle)
    void* m_Handle;
    uint32_t m_Version;

    static PlayableOutputHandle GetNull() { return s_Null; }
    static bool CompareVersion(const PlayableOutputHandle& lhs, const PlayableOutputHandle& rhs)
    {
        return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
    }
    static bool op_Equality(PlayableOutputHandle x, PlayableOutputHandle y) { return CompareVersion(x, y); }
    static bool op_Inequality(PlayableOutputHandle x, PlayableOutputHandle y) { return !CompareVersion(x, y); }
    bool Equals(const PlayableOutputHandle& other) const { return CompareVersion(*this, other); }
    // Only a box of exactly PlayableOutputHandle with the same words.
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;

    static const PlayableOutputHandle s_Null;
};
static_assert(sizeof(PlayableOutputHandle) == 16);

struct Playable
{
    TARNIX_VALUE_TYPE(Playable)
    PlayableHandle m_Handle;

    void Ctor(PlayableHandle handle) { m_Handle = handle; }
    PlayableHandle GetHandle() const { return m_Handle; }
    static Playable GetNull() { return s_NullPlayable; }
    bool Equals(Playable other) const { return PlayableHandle::op_Equality(m_Handle, other.m_Handle); }

    static const Playable s_NullPlayable;
};

struct PlayableOutput
{
    TARNIX_VALUE_TYPE(PlayableOutput)
    PlayableOutputHandle m_Handle;

    void Ctor(PlayableOutputHandle handle) { m_Handle = handle; }
    PlayableOutputHandle GetHandle() const { return m_Handle; }
    static PlayableOutput GetNull() { return s_NullPlayableOutput; }
    bool Equals(PlayableOutput other) const { return PlayableOutputHandle::op_Equality(m_Handle, other.m_Handle); }

    static const PlayableOutput s_NullPlayableOutput;
};

// The graph as the callbacks receive it and pass it on: the native graph and its version.
struct PlayableGraph
{
    TARNIX_VALUE_TYPE(PlayableGraph)
    void* m_Handle;
    uint32_t m_Version;
};
static_assert(sizeof(PlayableGraph) == 16);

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

// The graph's calls into script code, by name (the native director looks them up).
struct INotificationReceiver
{
    TARNIX_INTERFACE(INotificationReceiver)
};
struct IPlayableBehaviour
{
    TARNIX_INTERFACE(IPlayableBehaviour)
};

class PlayableBehaviour : public Tarnix::Object
{
    TARNIX_CLASS(PlayableBehaviour, Tarnix::Object)
public:
    void Ctor() {}
    // A new instance of the behaviour's own class with every field copied (references shared).
    Tarnix::Object* Clone();
    void OnGraphStart(Playable) {}
    void OnGraphStop(Playable) {}
    void OnPlayableCreate(Playable) {}
    void OnPlayableDestroy(Playable) {}
    void OnBehaviourPlay(Playable, FrameData) {}
    void OnBehaviourPause(Playable, FrameData) {}
    void PrepareFrame(Playable, FrameData) {}
    void ProcessFrame(Playable, FrameData, Tarnix::Object*) {}
};

// The description of one output of a playable asset; the asset base describes none.
struct PlayableOutputInfo
{
    TARNIX_VALUE_TYPE(PlayableOutputInfo)

    static void InitializeType();
    static Tarnix::ArrayOf<PlayableOutputInfo>* s_None;
    static double s_DefaultDuration;
};

// PlayableOutputInfo.PlayableOutputFactory: PlayableOutput(PlayableGraph graph, string name).
class PlayableOutputFactory : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(PlayableOutputFactory, Tarnix::MulticastDelegate)
};

// A script data asset that makes playables; script classes override CreatePlayable and, when the
// asset has a length, get_duration.
class PlayableAsset : public ScriptableObject
{
    TARNIX_CLASS(PlayableAsset, ScriptableObject)
public:
    void Ctor() {}
    // Abstract to scripts; the base answers the null playable.
    virtual Playable CreatePlayable(PlayableGraph graph, GameObject* owner);
    virtual double GetDuration();
    virtual Tarnix::ArrayOf<PlayableOutputInfo>* GetOutputs();

    // The engine's calls by name. A null or destroyed asset makes the null playable without being
    // asked; the result goes to the native address as both words of the handle.
    static void Internal_CreatePlayable(PlayableAsset* asset, PlayableGraph graph, GameObject* owner, void* result);
    // A null asset raises NullReferenceException.
    static void Internal_GetPlayableAssetDuration(PlayableAsset* asset, void* result);
};

void RegisterPlayables(Tarnix::Image* coreModule);
} // namespace Playables
} // namespace TrelmEngine
