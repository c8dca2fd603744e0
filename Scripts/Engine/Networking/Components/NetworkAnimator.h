#pragma once
// TrelmEngine.Networking.NetworkAnimator: keeps the base layer of a networked object's animator
// and its parameters in step. The side that drives the animator (the server for its own objects,
// or the client holding authority) sends the state when it changes (kind 40, with every
// parameter), the streamed parameters every SendInterval (kind 41) and fired triggers (kind 42);
// a client sends to the server, which applies and relays to the object's ready watchers. A
// parameter block is the values in the animator's parameter order, without counts or tags:
// sender and receiver must share the parameter list. Main thread only.
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Animator;

namespace Networking
{
class AnimatorAccess;
class AnimatorParamsMessage;
class AnimatorStateMessage;
class AnimatorTriggerMessage;
class MessageBody;
class ReceivedMessage;

class NetworkAnimator : public NetworkScript
{
    TARNIX_CLASS(NetworkAnimator, NetworkScript)
public:
    // The parameter texts kept for the first parameters.
    static constexpr int32_t kNotedParameters = 6;

    Animator* GetTargetAnimator() { return targetAnimator; }
    // Also clears the streamed parameters.
    void SetTargetAnimator(Animator* animator);
    // Bit (index mod 32): parameters 32 and up share the bits of the first 32.
    void SetParameterStreamed(int32_t index, bool on);
    bool IsParameterStreamed(int32_t index);
    void ClearStreamedParameters();
    bool GetCanSend();

    // Once per fixed step.
    void StepUpdate();
    void FireTrigger(Tarnix::String* name);
    void FireTrigger(int32_t id);

    bool WriteState(PackedIntWriter* writer, bool initial) override;
    void ReadState(PackedIntReader* reader, bool initial) override;

    static void ServerReceiveState(ReceivedMessage* message);
    static void ServerReceiveParameters(ReceivedMessage* message);
    static void ServerReceiveTrigger(ReceivedMessage* message);
    static void ClientReceiveState(ReceivedMessage* message);
    static void ClientReceiveParameters(ReceivedMessage* message);
    static void ClientReceiveTrigger(ReceivedMessage* message);

    bool DetectStateChange(int32_t& stateId, float& stateTime);
    void StreamParametersIfDue();
    void SendAnimatorMessage(int16_t kind, MessageBody* body);
    void WriteParameterValues(PackedIntWriter* writer, bool streamedOnly);
    void ReadParameterValues(PackedIntReader* reader, bool streamedOnly);
    void ApplyStateMessage(AnimatorStateMessage* body, PackedIntReader* parameters);
    void ApplyParametersMessage(AnimatorParamsMessage* body, PackedIntReader* parameters);
    void ApplyTrigger(int32_t id);
    void NoteSentParameter(Tarnix::String* text, int32_t index);
    void NoteReceivedParameter(Tarnix::String* text, int32_t index);

    static AnimatorStateMessage* StateBody();
    static AnimatorParamsMessage* ParametersBody();
    static AnimatorTriggerMessage* TriggerBody();
    // The engine's animators unless a test put its stand-in in.
    AnimatorAccess* Access();
    void UseAccess(AnimatorAccess* access) { m_Access = access; }
    // The object's animator a handler of kind 40, 41 or 42 applies to; none when the object is
    // unknown, (on the server) not the sender's, or without one.
    static NetworkAnimator* ReceiverOf(ReceivedMessage* message, NetObjectId id, bool server);

    Animator* targetAnimator;
    uint32_t streamedParameters;
    int32_t lastStateHash;
    int32_t lastTransitionHash;
    PackedIntWriter* parameterWriter;
    float nextParameterSendTime;
    Tarnix::String* parameterText0;
    Tarnix::String* parameterText1;
    Tarnix::String* parameterText2;
    Tarnix::String* parameterText3;
    Tarnix::String* parameterText4;
    Tarnix::String* parameterText5;

    static inline AnimatorStateMessage* s_StateBody = nullptr;
    static inline AnimatorParamsMessage* s_ParametersBody = nullptr;
    static inline AnimatorTriggerMessage* s_TriggerBody = nullptr;

    // An AnimatorAccess (native memory, IntPtr to scripts); null: the engine's.
    void* m_Access;

private:

    void Note(const char* prefix, Tarnix::String* text, int32_t index);
};

void RegisterNetworkAnimator(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
