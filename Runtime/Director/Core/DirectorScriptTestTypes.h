#pragma once
// Script classes of the director's script tests ("DirectorTests.dll"): the handle and frame
// values as the script side lays them out, the behaviour base class "PlayableBehaviour", a
// behaviour that records every callback it receives, one without callbacks, and a value type
// for dotted field paths.

#include "Platform/Tarnix/Object.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace DirectorScriptTest
{
struct HandleValue
{
    TARNIX_VALUE_TYPE(HandleValue)
    int64_t node;
    uint32_t version;
    uint32_t padding;
};

struct FrameValue
{
    TARNIX_VALUE_TYPE(FrameValue)
    uint64_t frameId;
    double deltaTime;
    float weight;
    float effectiveWeight;
    double effectiveParentDelay;
    float effectiveParentSpeed;
    float effectiveSpeed;
    int32_t flags;
    int32_t padding;
    HandleValue output;
};

struct Vector3Value
{
    TARNIX_VALUE_TYPE(Vector3Value)
    float x;
    float y;
    float z;
};

class PlayableBehaviour : public Tarnix::Object
{
    TARNIX_CLASS(PlayableBehaviour, Tarnix::Object)
public:
    float baseWeight;
};

// One received callback.
struct Call
{
    std::string name;
    FrameValue frame;
};

class RecordingBehaviour : public PlayableBehaviour
{
    TARNIX_CLASS(RecordingBehaviour, PlayableBehaviour)
public:
    void OnGraphStart(HandleValue handle);
    void OnGraphStop(HandleValue handle);
    void OnPlayableCreate(HandleValue handle);
    void OnPlayableDestroy(HandleValue handle);
    void OnBehaviourPlay(HandleValue handle, FrameValue frame);
    void OnBehaviourPause(HandleValue handle, FrameValue frame);
    void OnBehaviourDelay(HandleValue handle, FrameValue frame);
    void PrepareFrame(HandleValue handle, FrameValue frame);
    void PrepareData(HandleValue handle, FrameValue frame);
    void ProcessFrame(HandleValue handle, FrameValue frame, Tarnix::Object* playerData);

    float speedScale;
    double wide;
    bool flag;
    int32_t count;
    Vector3Value position;
};

class SilentBehaviour : public PlayableBehaviour
{
    TARNIX_CLASS(SilentBehaviour, PlayableBehaviour)
public:
    int32_t unused;
};

// What the recording behaviours received, in order.
std::vector<Call>& Calls();
// PrepareFrame raises an exception while set.
extern bool g_ThrowInPrepareFrame;
// Called from OnPlayableDestroy while set.
extern std::function<void()> g_OnPlayableDestroy;

// TrelmEngine.Component: the wrapper class of engine components; its first field is the native
// pointer.
class ComponentScript : public Tarnix::Object
{
    TARNIX_CLASS(ComponentScript, Tarnix::Object)
public:
    void* m_CachedPtr;
};

void RegisterDirectorTestImage();
} // namespace DirectorScriptTest

// A native component that does nothing but can be switched off.
class SwitchableBehaviour : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(SwitchableBehaviour, Behaviour)
public:
    explicit SwitchableBehaviour(MemLabelId label) : Behaviour(label) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~SwitchableBehaviour() override {}
};

namespace DirectorScriptTest
{
// The game code's types and SwitchableBehaviour (before the type numbering).
void RegisterDirectorTestTypes();
} // namespace DirectorScriptTest
