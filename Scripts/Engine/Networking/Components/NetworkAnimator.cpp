/*
 * Keeps an animator in step across the network. The side that may send watches the base layer,
 * sends a state message with all parameter values when the state or transition changes, and
 * streams flagged parameters at an interval; triggers go out when fired. A client sends to the
 * server, whose handlers find the object, check ownership, apply the message and relay it to the
 * ready peers. Parameter blocks carry bare values, so both ends must walk the same parameters in
 * the same order with the same streaming flags.
 */
#include "Scripts/Engine/Networking/Components/NetworkAnimator.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Networking/Components/AnimatorAccess.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// States and transitions are read and played on this layer alone; parameters belong to the whole
// animator.
constexpr int32_t kBaseLayer = 0;

// Indexes 32 apart share a flag: 1 and 33 both give bit 1, and -1 gives bit 31.
uint32_t Bit(int32_t index)
{
    // index mod 32 as a shift: a negative index takes the bit its low five bits name.
    return 1u << (static_cast<uint32_t>(index) & 31u);
}

Tarnix::String* ParameterText(AnimatorControllerParameter* parameter, const std::string& value)
{
    std::string text = Tarnix::Utf8Of(parameter->GetName());
    text += SyncTexts::kAnimatorSeparator;
    text += value;
    return Tarnix::String::New(text.c_str());
}

std::string FloatText(float value)
{
    return Tarnix::Utf8Of(InvariantText::Format("{0}", {BoxFloat(value)}));
}
} // namespace

AnimatorAccess* NetworkAnimator::Access()
{
    // An accessor stored in m_Access takes the place of the engine's. Parameter and state access
    // below goes through this method, so a replacement sees all of it.
    return m_Access != nullptr ? static_cast<AnimatorAccess*>(m_Access) : AnimatorAccess::Engine();
}

void NetworkAnimator::SetTargetAnimator(Animator* animator)
{
    Tarnix::Collector::StoreReference(&targetAnimator, animator);
    // The flags are indexes into the animator's parameter list and mean nothing for another
    // animator. They are cleared even when the same animator is set again, so streaming has to be
    // chosen after this call.
    ClearStreamedParameters();
}

void NetworkAnimator::SetParameterStreamed(int32_t index, bool on)
{
    if (on)
        streamedParameters |= Bit(index);
    else
        streamedParameters &= ~Bit(index);
}

bool NetworkAnimator::IsParameterStreamed(int32_t index)
{
    return (streamedParameters & Bit(index)) != 0;
}

void NetworkAnimator::ClearStreamedParameters()
{
    Debug::Log(Tarnix::String::New(SyncTexts::kAnimatorStreamedCleared));
    streamedParameters = 0;
}

// The server sends when the object is not under owner authority, or when it is but no connection
// owns it yet. In the remaining cases, on server or client, only the side holding authority sends,
// which leaves one source for the animation.
bool NetworkAnimator::GetCanSend()
{
    if (GetRunsOnServer())
    {
        if (!GetOwnerAuthority())
            return true;
        NetworkIdentity* identity = GetIdentity();
        if (identity != nullptr && identity->authorityOwner == nullptr)
            return true;
    }
    return GetHoldsAuthority();
}

// --- sending -------------------------------------------------------------------------------------

void NetworkAnimator::StepUpdate()
{
    // Runs as the script's FixedUpdate. A side that may not send leaves here, before the last seen
    // state is updated.
    if (!GetCanSend())
        return;
    // The writer is made on first use and kept for later steps. This must come before
    // StreamParametersIfDue, which uses it without a null test.
    if (parameterWriter == nullptr)
        Tarnix::Collector::StoreReference(&parameterWriter, PackedIntWriter::New());
    // Streaming has its own timer and does not depend on a state change, so it runs before the
    // early return below.
    StreamParametersIfDue();
    int32_t stateId = 0;
    float stateTime = 0.0f;
    if (!DetectStateChange(stateId, stateTime))
        return;
    AnimatorStateMessage* body = WireObjects::NewOf<AnimatorStateMessage>();
    body->objectId = GetObjectId();
    body->stateId = stateId;
    body->stateTime = stateTime;
    // The streamed block may just have been written with this same writer; without the rewind its
    // bytes would stand in front of the full block.
    parameterWriter->Rewind();
    // A state message carries the Int, Float and Bool parameters whatever their streaming flags,
    // and ApplyStateMessage reads them back with the same false argument.
    WriteParameterValues(parameterWriter, false);
    Tarnix::Collector::Store(&body->parameterBytes, parameterWriter->CopyUsedBytes());
    SendAnimatorMessage(NetMessageKind::AnimatorStateSync, body);
}

void NetworkAnimator::StreamParametersIfDue()
{
    // A send interval of zero turns streaming off; state messages still go out.
    if (!GetCanSend() || SendInterval() == 0.0f)
        return;
    const float now = NetClock::GameTime();
    if (!(nextParameterSendTime < now))
        return;
    // The next time counts from now and not from the missed due time, so a long pause causes one
    // message and no burst. With an interval of 0.1 and a send at 5.0, the next goes out at the
    // first step later than 5.1.
    nextParameterSendTime = now + SendInterval();
    AnimatorParamsMessage* body = WireObjects::NewOf<AnimatorParamsMessage>();
    body->objectId = GetObjectId();
    parameterWriter->Rewind();
    WriteParameterValues(parameterWriter, true);
    Tarnix::Collector::Store(&body->parameterBytes, parameterWriter->CopyUsedBytes());
    SendAnimatorMessage(NetMessageKind::AnimatorParamSync, body);
}

// Returns true once for each new transition or state. A stateId of 0 means the receiver gets
// parameters only and its own animator makes the move. Going from state 11 through transition 7 to
// state 22 reports 0 when the transition starts and 0 when 22 is reached; a jump from 22 straight
// to 33 with no transition seen reports 33 and its time.
bool NetworkAnimator::DetectStateChange(int32_t& stateId, float& stateTime)
{
    stateId = 0;
    stateTime = 0.0f;
    AnimatorAccess* access = Access();
    if (access->IsInTransition(targetAnimator, kBaseLayer))
    {
        const int32_t transition = access->Transition(targetAnimator, kBaseLayer).GetTransitionHash();
        // The same transition lasts many steps and is reported only at the first of them.
        if (transition == lastTransitionHash)
            return false;
        // Zero marks that the next state is reached through a transition, so that state will be
        // reported without its id.
        lastStateHash = 0;
        lastTransitionHash = transition;
        return true;
    }
    const AnimatorStateInfo state = access->CurrentState(targetAnimator, kBaseLayer);
    if (state.GetStateHash() == lastStateHash)
        return false;
    // Only a jump from a known state needs an explicit Play on the other side. After a transition,
    // or while no state has been noted, the id stays 0.
    if (lastStateHash != 0)
    {
        stateId = state.GetStateHash();
        stateTime = state.GetNormalizedTime();
    }
    // Forgetting the transition lets the same one count as new when it is taken again.
    lastTransitionHash = 0;
    lastStateHash = state.GetStateHash();
    return true;
}

// On the server the message goes to the ready peers; elsewhere it goes to the server, which relays
// it. A client without a server connection drops it silently.
void NetworkAnimator::SendAnimatorMessage(int16_t kind, MessageBody* body)
{
    if (GetRunsOnServer())
    {
        ServerHub::SendToReadyPeers(GetGameObject(), kind, body);
        return;
    }
    if (PeerConnection* server = ClientWorld::ServerConnection())
        server->Transmit(kind, body);
}

void NetworkAnimator::FireTrigger(Tarnix::String* name)
{
    // The hash is what travels, so the receiver needs a trigger with the same name and not the
    // text itself.
    FireTrigger(Animator::StringToHash(name));
}

// Sends the trigger without setting it on the local animator; that happens in ApplyTrigger when a
// message arrives. An owner under owner authority sends to the server, and a server without owner
// authority sends to the ready peers. In other cases nothing is sent.
void NetworkAnimator::FireTrigger(int32_t id)
{
    AnimatorTriggerMessage* body = WireObjects::NewOf<AnimatorTriggerMessage>();
    body->objectId = GetObjectId();
    body->triggerId = id;
    if (GetHoldsAuthority() && GetOwnerAuthority())
    {
        PeerConnection* server = ClientWorld::ServerConnection();
        // With no client or no server connection the trigger is dropped and not kept for later.
        if (ClientPeer::Instances()->Count() == 0 || server == nullptr)
            return;
        server->Transmit(NetMessageKind::AnimatorTriggerSync, body);
        return;
    }
    if (GetRunsOnServer() && !GetOwnerAuthority())
        ServerHub::SendToReadyPeers(GetGameObject(), NetMessageKind::AnimatorTriggerSync, body);
}

// --- parameter blocks ----------------------------------------------------------------------------

void NetworkAnimator::WriteParameterValues(PackedIntWriter* writer, bool streamedOnly)
{
    // No index, type or count is written, so the block can be read only by ReadParameterValues
    // walking an equal list with equal flags. For an Int, a Bool and a Float with flags on 0 and
    // 2, the block is a packed integer followed by a float.
    AnimatorAccess* access = Access();
    Tarnix::ArrayOf<AnimatorControllerParameter*>* parameters = access->GetParameters(targetAnimator);
    // A null parameter list counts as empty and yields an empty block.
    const int32_t count = parameters != nullptr ? parameters->GetLength() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (streamedOnly && !IsParameterStreamed(i))
            continue;
        AnimatorControllerParameter* parameter = (*parameters)[i];
        const int32_t id = parameter->GetNameHash();
        switch (parameter->GetType())
        {
        case AnimatorControllerParameterType::Int:
        {
            const int32_t value = access->GetInteger(targetAnimator, id);
            // The cast keeps the bit pattern, so -1 travels as 4294967295 and the reader's cast
            // back restores -1.
            writer->WritePackedUInt32(static_cast<uint32_t>(value));
            NoteSentParameter(ParameterText(parameter, std::to_string(value)), i);
            break;
        }
        case AnimatorControllerParameterType::Float:
        {
            const float value = access->GetFloat(targetAnimator, id);
            writer->WriteFloat(value);
            NoteSentParameter(ParameterText(parameter, FloatText(value)), i);
            break;
        }
        case AnimatorControllerParameterType::Bool:
        {
            const bool value = access->GetBool(targetAnimator, id);
            writer->WriteBool(value);
            NoteSentParameter(ParameterText(parameter, value ? "True" : "False"), i);
            break;
        }
        // Other types, triggers among them, add no bytes. The reader skips the same types, which
        // keeps the two in step.
        default: break;
        }
    }
}

// Mirrors WriteParameterValues case by case. A change to the type, order or skipping rule in one
// must be made in the other, or each later value is read from the wrong place.
void NetworkAnimator::ReadParameterValues(PackedIntReader* reader, bool streamedOnly)
{
    AnimatorAccess* access = Access();
    Tarnix::ArrayOf<AnimatorControllerParameter*>* parameters = access->GetParameters(targetAnimator);
    const int32_t count = parameters != nullptr ? parameters->GetLength() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // This tests the receiver's own flags, not the sender's, as the message does not carry
        // them.
        if (streamedOnly && !IsParameterStreamed(i))
            continue;
        AnimatorControllerParameter* parameter = (*parameters)[i];
        const int32_t id = parameter->GetNameHash();
        switch (parameter->GetType())
        {
        case AnimatorControllerParameterType::Int:
        {
            const int32_t value = static_cast<int32_t>(reader->ReadPackedUInt32());
            access->SetInteger(targetAnimator, id, value);
            NoteReceivedParameter(ParameterText(parameter, std::to_string(value)), i);
            break;
        }
        case AnimatorControllerParameterType::Float:
        {
            const float value = reader->ReadFloat();
            access->SetFloat(targetAnimator, id, value);
            NoteReceivedParameter(ParameterText(parameter, FloatText(value)), i);
            break;
        }
        case AnimatorControllerParameterType::Bool:
        {
            const bool value = reader->ReadBool();
            access->SetBool(targetAnimator, id, value);
            NoteReceivedParameter(ParameterText(parameter, value ? "True" : "False"), i);
            break;
        }
        default: break;
        }
    }
}

void NetworkAnimator::NoteSentParameter(Tarnix::String* text, int32_t index)
{
    Note(SyncTexts::kAnimatorSentPrefix, text, index);
}

void NetworkAnimator::NoteReceivedParameter(Tarnix::String* text, int32_t index)
{
    Note(SyncTexts::kAnimatorReceivedPrefix, text, index);
}

// Keeps the latest text for the first parameters only, one slot for each index, so a later value
// replaces an earlier one whether it was sent or received. Parameters past the last slot are still
// transferred but leave no text.
void NetworkAnimator::Note(const char* prefix, Tarnix::String* text, int32_t index)
{
    Tarnix::String** slots[kNotedParameters] = {&parameterText0, &parameterText1, &parameterText2, &parameterText3, &parameterText4, &parameterText5};
    if (index < 0 || index >= kNotedParameters)
        return;
    std::string noted = prefix;
    noted += Tarnix::Utf8Of(text);
    Tarnix::Collector::StoreReference(slots[index], Tarnix::String::New(noted.c_str()));
}

// --- applying ------------------------------------------------------------------------------------

void NetworkAnimator::ApplyStateMessage(AnimatorStateMessage* body, PackedIntReader* parameters)
{
    // The side with authority is the source of the animation, so a copy coming back to it must not
    // overwrite newer local values.
    if (GetHoldsAuthority())
        return;
    // An id of 0 comes from a transition and asks for no jump; the parameters below are applied
    // either way.
    if (body->stateId != 0)
        Access()->Play(targetAnimator, body->stateId, kBaseLayer, body->stateTime);
    ReadParameterValues(parameters, false);
}

void NetworkAnimator::ApplyParametersMessage(AnimatorParamsMessage* /*body*/, PackedIntReader* parameters)
{
    if (GetHoldsAuthority())
        return;
    // True must match the argument used in StreamParametersIfDue, as the block holds flagged
    // parameters only.
    ReadParameterValues(parameters, true);
}

// Has no authority test, unlike the two methods above: FireTrigger does not set the trigger
// locally, so the holder of authority must accept one that reaches it.
void NetworkAnimator::ApplyTrigger(int32_t id)
{
    Access()->SetTrigger(targetAnimator, id);
}

bool NetworkAnimator::WriteState(PackedIntWriter* writer, bool initial)
{
    // Only the first snapshot of an object carries animator data; later changes travel as
    // messages. ReadState has the same test, so neither side touches the stream for an update.
    if (!initial)
        return false;
    AnimatorAccess* access = Access();
    // During a transition the state being entered is sent, so a new observer starts where the
    // animation is heading and not in the state it is leaving.
    const AnimatorStateInfo state =
        access->IsInTransition(targetAnimator, kBaseLayer) ? access->NextState(targetAnimator, kBaseLayer) : access->CurrentState(targetAnimator, kBaseLayer);
    writer->WriteInt32(state.GetStateHash());
    writer->WriteFloat(state.GetNormalizedTime());
    WriteParameterValues(writer, false);
    return true;
}

void NetworkAnimator::ReadState(PackedIntReader* reader, bool initial)
{
    if (!initial)
        return;
    // The reads follow the order WriteState wrote: state hash, normalized time, then all
    // parameters.
    const int32_t stateId = reader->ReadInt32();
    const float stateTime = reader->ReadFloat();
    ReadParameterValues(reader, false);
    // Play comes last, so the state starts with the received parameters already set.
    Access()->Play(targetAnimator, stateId, kBaseLayer, stateTime);
}

// --- the handlers --------------------------------------------------------------------------------

AnimatorStateMessage* NetworkAnimator::StateBody()
{
    // One body is made on first use and refilled for each message by both the server and the
    // client handler. Its contents hold only until the next receive, so nothing should keep a
    // pointer to it.
    if (s_StateBody == nullptr)
        Tarnix::Collector::Store(&s_StateBody, WireObjects::NewOf<AnimatorStateMessage>());
    return s_StateBody;
}

AnimatorParamsMessage* NetworkAnimator::ParametersBody()
{
    if (s_ParametersBody == nullptr)
        Tarnix::Collector::Store(&s_ParametersBody, WireObjects::NewOf<AnimatorParamsMessage>());
    return s_ParametersBody;
}

AnimatorTriggerMessage* NetworkAnimator::TriggerBody()
{
    if (s_TriggerBody == nullptr)
        Tarnix::Collector::Store(&s_TriggerBody, WireObjects::NewOf<AnimatorTriggerMessage>());
    return s_TriggerBody;
}

// Finds the live animator a message is meant for, or returns null when the object is unknown or
// destroyed, has no NetworkAnimator, or, on the server, is not owned by the sending connection.
// The caller then drops the message.
NetworkAnimator* NetworkAnimator::ReceiverOf(ReceivedMessage* message, NetObjectId id, bool server)
{
    auto* connection = static_cast<PeerConnection*>(message->connection);
    if (server && LogFilter::ShowsVerbose())
    {
        std::string text = SyncTexts::kAnimatorServerReceived;
        text += std::to_string(id.GetRawValue());
        text += SyncTexts::kAnimatorFromConnection;
        text += std::to_string(connection->transportConnectionId);
        TRELM_NETLOG_VERBOSE(text);
    }
    // Server and client keep separate object tables, so the lookup follows the role handling the
    // message.
    GameObject* object = server ? ServerHub::ObjectForId(id) : ClientWorld::LookUpObject(id);
    if (!Object::op_Implicit(object))
        return nullptr;
    // Without this test a connection could animate an object that belongs to another player. A
    // client skips it, as its messages come from the server.
    if (server && !ServerHub::ConnectionOwns(connection, object->GetComponent<NetworkIdentity>()))
        return nullptr;
    NetworkAnimator* animator = object->GetComponent<NetworkAnimator>();
    return Object::op_Implicit(animator) ? animator : nullptr;
}

namespace
{
PackedIntReader* BlockReader(BodyBytes* bytes)
{
    // A message without a block is read as one of length zero, so the reader is never built on
    // null.
    return PackedIntReader::New(bytes != nullptr ? bytes : BodyBytes::New(0));
}

template<class Body, class Apply>
void Receive(ReceivedMessage* message, Body* body, bool server, int16_t kind, Apply apply)
{
    // The body must be filled first, because the object id used for the lookup comes from it. A
    // message without a valid receiver is neither applied nor relayed.
    message->ReadBodyInto(body);
    NetworkAnimator* animator = NetworkAnimator::ReceiverOf(message, body->objectId, server);
    if (animator == nullptr)
        return;
    apply(animator);
    // The apply may run script code that destroys the object: relay only a live one.
    if (server && Object::op_Implicit(animator))
        ServerHub::SendToReadyPeers(animator->GetGameObject(), kind, body);
}
} // namespace

void NetworkAnimator::ServerReceiveState(ReceivedMessage* message)
{
    AnimatorStateMessage* body = StateBody();
    // The lambda runs inside Receive, after the body is filled, so it sees this message's bytes
    // and not those of the previous one. True selects the ownership test and the relay to the
    // ready peers.
    Receive(message, body, true, NetMessageKind::AnimatorStateSync, [&](NetworkAnimator* animator) { animator->ApplyStateMessage(body, BlockReader(body->parameterBytes)); });
}

void NetworkAnimator::ServerReceiveParameters(ReceivedMessage* message)
{
    AnimatorParamsMessage* body = ParametersBody();
    // The relayed body is the one received, so its block is not rebuilt from the server's
    // animator.
    Receive(message, body, true, NetMessageKind::AnimatorParamSync, [&](NetworkAnimator* animator) { animator->ApplyParametersMessage(body, BlockReader(body->parameterBytes)); });
}

void NetworkAnimator::ServerReceiveTrigger(ReceivedMessage* message)
{
    AnimatorTriggerMessage* body = TriggerBody();
    Receive(message, body, true, NetMessageKind::AnimatorTriggerSync, [&](NetworkAnimator* animator) { animator->ApplyTrigger(body->triggerId); });
}

void NetworkAnimator::ClientReceiveState(ReceivedMessage* message)
{
    AnimatorStateMessage* body = StateBody();
    // False looks the object up in the client's world and turns off both the ownership test and
    // the relay; without that a client would try to pass the message on.
    Receive(message, body, false, NetMessageKind::AnimatorStateSync, [&](NetworkAnimator* animator) { animator->ApplyStateMessage(body, BlockReader(body->parameterBytes)); });
}

void NetworkAnimator::ClientReceiveParameters(ReceivedMessage* message)
{
    AnimatorParamsMessage* body = ParametersBody();
    Receive(message, body, false, NetMessageKind::AnimatorParamSync, [&](NetworkAnimator* animator) { animator->ApplyParametersMessage(body, BlockReader(body->parameterBytes)); });
}

void NetworkAnimator::ClientReceiveTrigger(ReceivedMessage* message)
{
    AnimatorTriggerMessage* body = TriggerBody();
    Receive(message, body, false, NetMessageKind::AnimatorTriggerSync, [&](NetworkAnimator* animator) { animator->ApplyTrigger(body->triggerId); });
}

void RegisterNetworkAnimator(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkAnimator S;
    // Marks working state that is not saved with the component. Only the target animator and the
    // streaming flags are registered as serialized fields.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The registered names are what the script runtime sees and can differ from the C++ ones:
    // StepUpdate becomes FixedUpdate. FireTrigger has two overloads, so Member names the signature
    // to pick each one. The shared message bodies are registered as static fields.
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkAnimator")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("targetAnimator", &S::targetAnimator, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("streamedParameters", &S::streamedParameters, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("lastStateHash", &S::lastStateHash, kRunTime)
        .Field("lastTransitionHash", &S::lastTransitionHash, kRunTime)
        .Field("parameterWriter", &S::parameterWriter, kRunTime)
        .Field("nextParameterSendTime", &S::nextParameterSendTime, kRunTime)
        .Field("parameterText0", &S::parameterText0, kRunTime)
        .Field("parameterText1", &S::parameterText1, kRunTime)
        .Field("parameterText2", &S::parameterText2, kRunTime)
        .Field("parameterText3", &S::parameterText3, kRunTime)
        .Field("parameterText4", &S::parameterText4, kRunTime)
        .Field("parameterText5", &S::parameterText5, kRunTime)
        .FieldAs("access", &S::m_Access, GetClassType(ClassOf<IntPtr>()), kRunTime)
        .StaticField("stateBody", &S::s_StateBody, kPrivateStatic)
        .StaticField("parametersBody", &S::s_ParametersBody, kPrivateStatic)
        .StaticField("triggerBody", &S::s_TriggerBody, kPrivateStatic)
        .Method("FixedUpdate", &S::StepUpdate, MethodAttributes::Private)
        .Method("get_targetAnimator", &S::GetTargetAnimator, kAccessor)
        .Method("set_targetAnimator", &S::SetTargetAnimator, kAccessor)
        .Method("get_canSend", &S::GetCanSend, kAccessor)
        .Method("SetParameterStreamed", &S::SetParameterStreamed)
        .Method("IsParameterStreamed", &S::IsParameterStreamed)
        .Method("ClearStreamedParameters", &S::ClearStreamedParameters)
        .Method("FireTrigger", Member<S, void(Tarnix::String*)>(&S::FireTrigger))
        .Method("FireTrigger", Member<S, void(int32_t)>(&S::FireTrigger))
        .Method("WriteState", &S::WriteState, kOverride)
        .Method("ReadState", &S::ReadState, kOverride)
        .Method("ServerReceiveState", &S::ServerReceiveState, MethodAttributes::Private)
        .Method("ServerReceiveParameters", &S::ServerReceiveParameters, MethodAttributes::Private)
        .Method("ServerReceiveTrigger", &S::ServerReceiveTrigger, MethodAttributes::Private)
        .Method("ClientReceiveState", &S::ClientReceiveState, MethodAttributes::Private)
        .Method("ClientReceiveParameters", &S::ClientReceiveParameters, MethodAttributes::Private)
        .Method("ClientReceiveTrigger", &S::ClientReceiveTrigger, MethodAttributes::Private);
}
} // namespace Networking
} // namespace TrelmEngine
