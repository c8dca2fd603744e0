#pragma once
// AnimationState: one playing instance of a legacy clip inside an Animation component: its clock
// (time, speed, wrap mode), its blend weight and fades, layer and blend mode, the stop at the end
// of a clip that does not loop, and the clip's events as time passes them. The component makes
// one per clip and queued clones (" - Queued Clone") and advances every enabled one each frame.
// Not an engine object; scripts reach it through its wrapper (TrelmEngine.AnimationState).
//
//   Life ........... Init, destruction (clears the wrapper's native pointer)
//   Clock .......... SetTime, SetSpeed, SetWrapMode, WrapTime
//   Playing ........ SetEnabled, Stop, SetupFade
//   Frame .......... UpdateAnimationState (advance, events, fades)
//
// Main thread only.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include <cstdint>

namespace Trelm
{
class Component;
}

class alignas(64) AnimationState final : public AnimationEventSender
{
public:
    enum Flags : uint16_t
    {
        kFadeRunning = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kDestroyWhenStopped = 0x8,
        kAutoFadeStarted = 0x20,
        kPendingDestruction = 0x40,
        kHasEvents = 0x80,
        kQueuedClone = 0x100,
        kRefindCursor = 0x200,
        kNoEventFound = 0x400
    };
    enum WrapMode : int32_t
    {
        kWrapDefault = 0,
        kWrapOnce = 1,
        kWrapLoop = 2,
        kWrapPingPong = 4,
        kWrapClampForever = 8
    };
    enum DirtyBits : int32_t
    {
        kRebuildCurves = 1,
        kResortStates = 2
    };
    // What an advance left behind: the owner gone means nothing of it may be touched.
    enum UpdateResult
    {
        kUpdated,
        kFadeStopped, // a fade that stops the state completed
        kOwnerDestroyed
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // globalTime: the time manager's current time.
    void Init(const char* name, AnimationClip* clip, int32_t wrapMode, bool isClone, double globalTime);

    void SetTime(float time);
    // Resumes a pause on an event in the new direction.
    void SetSpeed(float speed);
    void SetWrapMode(int32_t mode);
    void SetEnabled(bool enabled);
    void Stop();
    void SetupFade(bool stopWhenFaded, float target, float length);

    // Advances to globalTime; owner (the Animation) receives the events and must be registered.
    UpdateResult UpdateAnimationState(double globalTime, Trelm::Component& owner);

    // t mapped into [start, stop) by mode; unchanged inside the range and for unknown modes.
    static float WrapTime(float start, float stop, int32_t mode, float t);
    float WrapTime(float t) const { return WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, t); }

    // The clip's hook: re-reads the range and events of every state of a live clip; a clip gone
    // (null) leaves its states without clip and the list empty.
    static void NotifyClipChanged(AnimationClip* clip, AnimationClip::LegacyStateList& states);

    // The wrapper, made on first request; null without the script class.
    ScriptingObjectPtr GetScriptObject() override;

    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlags(uint16_t flags) { m_Flags |= flags; }
    void ClearFlags(uint16_t flags) { m_Flags &= uint16_t(~flags); }
    uint16_t GetFlags() const { return m_Flags; }

    // What every frame reads comes first and fills the first two lines of the state; the fade,
    // stop and event fields, names, handle and clip link after them are read only when in use.
    // Per bound curve: the clip's curve for it, or null (in the component's binding block).
    const void** m_Curves = nullptr;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    AnimationClip* m_Clip = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    float m_EffectiveSpeed = 1.0f;
    float m_ClipStart = 0.0f;
    float m_ClipStop = 0.0f;
    int32_t m_WrapMode = kWrapDefault;
    int32_t m_BlendMode = 0;
    int32_t m_DirtyMask = 0;
    int32_t m_Layer = 0;

private:
    uint16_t m_Flags = 0;

public:
    float m_Speed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeLength = 0.0f;
    float m_FadeTarget = 0.0f;
    int32_t m_EventIndex = -1;
    float m_FadeSpeed = 0.0f;
    float m_SavedWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    core::string m_Name;
    core::string m_ParentName;

private:
    enum FireResult
    {
        kContinue,
        kTakenOver,
        kGone // the owner or the clip went during a handler
    };

    bool CursorPaused() const { return (m_Flags & (kRefindCursor | kNoEventFound)) == (kRefindCursor | kNoEventFound); }
    void RefindCursorLater() { m_Flags = uint16_t((m_Flags & ~kNoEventFound) | kRefindCursor); }
    void ClearCursorBits() { m_Flags &= uint16_t(~(kRefindCursor | kNoEventFound)); }
    void UpdateStopTime();
    void LinkToClip(AnimationClip& clip);
    void UnlinkFromClip();
    void ReadClip();
    struct EventPass
    {
        Trelm::Component& owner;
        int32_t ownerID;
        float cursorTime;     // the wrapped time before the advance
        double timeDirection; // +1 when local time grows
    };
    FireResult FireWindow(const EventPass& pass, double timeBefore, float w, float W);
    FireResult FireEvents(const EventPass& pass, bool forward, float to, double refTime, float refWrapped);
    int32_t EventCount() const;
    bool UpdateFading(float dt);
    bool UpdateFadeWeight(bool instant, float dt);

    ScriptingGCHandle m_ScriptHandle;
    // A node of the clip's list of its states.
    struct ClipLink : AnimationClip::LegacyStateList
    {
        AnimationState* owner;
    };
    ClipLink m_ClipLink;
};
