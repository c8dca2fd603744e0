/*
 * Supplies the shared null values, hashing and default behaviour of the playable types, and
 * registers them with the runtime. Questions about a handle's validity and type go out through
 * call sites that take the handle by address. The Internal_ functions of PlayableAsset run the
 * asset's own methods and copy the answer as raw bytes into memory the caller supplies. The asset
 * defaults read PlayableOutputInfo's statics, which its type initialiser fills, so they have that
 * class initialised first.
 */
#include "Scripts/Engine/Core/Playables.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cstring>
#include <limits>

namespace TrelmEngine
{
namespace Playables
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace PlayableHandleScriptCalls
{
using Tarnix::InternalCallSite;
// The & in the text means the handle is passed by reference, which the C++ side matches with a
// pointer. Text and signature have to be changed together.
InternalCallSite<bool(const PlayableHandle*)> s_IsValid("TrelmEngine.Playables.PlayableHandle::IsValid_Injected(TrelmEngine.Playables.PlayableHandle&)");
InternalCallSite<Tarnix::TypeObject*(const PlayableHandle*)> s_GetPlayableType(
    "TrelmEngine.Playables.PlayableHandle::GetPlayableType_Injected(TrelmEngine.Playables.PlayableHandle&)");
} // namespace PlayableHandleScriptCalls

// Each null is initialised from empty braces, not copied from another of these statics, so none
// depends on the order in which they are set up.
const PlayableHandle PlayableHandle::s_Null{};
const PlayableOutputHandle PlayableOutputHandle::s_Null{};
const Playable Playable::s_NullPlayable{};
const PlayableOutput PlayableOutput::s_NullPlayableOutput{};
// Null until InitializeType has run, just as the duration below is 0 until then. Code that reads
// either from C++ has to call EnsureInitialized first.
Tarnix::ArrayOf<PlayableOutputInfo>* PlayableOutputInfo::s_None;
double PlayableOutputInfo::s_DefaultDuration;

namespace
{
// The class library's hashes: a 64-bit pointer folds its halves, a 32-bit word is itself.
int32_t HandleHash(const void* handle, uint32_t version)
{
    // Widening to 64 bits first keeps the shift by 32 defined even where pointers have 32 bits.
    // Address 0x100000010 with version 3 gives 0x10 ^ 0x1 ^ 0x3 = 0x12, or 18. At one address,
    // different versions give different hashes.
    const uint64_t bits = reinterpret_cast<uintptr_t>(handle);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32) ^ version);
}
} // namespace

bool PlayableHandle::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }
// Built from the address and the version, the same recipe as for output handles, so a playable
// handle and an output handle with the same two values hash alike.
int32_t PlayableHandle::GetHashCode() const { return HandleHash(m_Handle, m_Version); }
bool PlayableOutputHandle::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }
int32_t PlayableOutputHandle::GetHashCode() const { return HandleHash(m_Handle, m_Version); }

bool PlayableHandle::IsValid() const { return PlayableHandleScriptCalls::s_IsValid(this); }
Tarnix::TypeObject* PlayableHandle::GetPlayableType() const { return PlayableHandleScriptCalls::s_GetPlayableType(this); }

// A shallow copy: object references held in fields are shared with the original, not cloned. No
// constructor is called here, as the copied bytes supply the field values.
Tarnix::Object* PlayableBehaviour::Clone()
{
    // The run-time class, so fields added by a derived script class are part of the copy.
    Tarnix::Class* klass = GetClass();
    Tarnix::Object* copy = klass->NewObject();
    if (copy == nullptr)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    // The header belongs to the new object, so copying starts behind it.
    constexpr size_t kHeader = sizeof(Tarnix::Object);
    // The instance size includes the header, so that is taken off again: with a header of 16 bytes
    // and an instance of 40, the copy would be 24 bytes from offset 16. A size below the header
    // would wrap round to a huge count.
    std::memcpy(reinterpret_cast<char*>(copy) + kHeader, reinterpret_cast<const char*>(this) + kHeader,
                static_cast<size_t>(klass->GetInstanceSize()) - kHeader);
    return copy;
}

void PlayableOutputInfo::InitializeType()
{
    // One empty array serves as the answer for assets without outputs, so GetOutputs allocates
    // nothing per call.
    Tarnix::ArrayOf<PlayableOutputInfo>* none = Tarnix::ArrayOf<PlayableOutputInfo>::New(0);
    if (none == nullptr)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    // The static refers to a collected object, so the reference is stored through the collector
    // and not by plain assignment.
    Tarnix::Collector::Store(&s_None, none);
    // An asset that does not override its duration therefore reports infinity, which callers must
    // be ready for in arithmetic.
    s_DefaultDuration = std::numeric_limits<double>::infinity();
}

// Registered with scripts as abstract, so concrete script assets bring their own. This body
// ignores the graph and the owner and answers with the null playable.
Playable PlayableAsset::CreatePlayable(PlayableGraph, GameObject*) { return Playable::GetNull(); }

double PlayableAsset::GetDuration()
{
    // Reading a C++ static does not by itself run the script type's initialiser; skipping this
    // could return 0 in place of infinity.
    PlayableOutputInfo::StaticClass()->EnsureInitialized();
    return PlayableOutputInfo::s_DefaultDuration;
}

// Callers share the one array. Its length is 0, so there is no element through which one could
// affect another.
Tarnix::ArrayOf<PlayableOutputInfo>* PlayableAsset::GetOutputs()
{
    PlayableOutputInfo::StaticClass()->EnsureInitialized();
    return PlayableOutputInfo::s_None;
}

// The caller's result memory must have room for a whole Playable; the copy is bytewise, so its
// alignment does not matter.
void PlayableAsset::Internal_CreatePlayable(PlayableAsset* asset, PlayableGraph graph, GameObject* owner, void* result)
{
    // Uses the engine's own object comparison instead of a pointer test. An asset that it equates
    // with null yields the null playable, and CreatePlayable is not called on it.
    const Playable playable = Object::CompareEngineObjects(asset, nullptr) ? Playable::GetNull() : asset->CreatePlayable(graph, owner);
    std::memcpy(result, &playable, sizeof(playable));
}

void PlayableAsset::Internal_GetPlayableAssetDuration(PlayableAsset* asset, void* result)
{
    // Unlike creation above, this is a plain pointer test, and a null asset raises instead of
    // giving a default.
    if (asset == nullptr)
        Tarnix::Raise(nullptr);
    // The duration is complete before the copy starts, so an override that raises leaves the
    // result memory untouched.
    const double duration = asset->GetDuration();
    std::memcpy(result, &duration, sizeof(duration));
}

namespace
{
// For value types that wrap a single handle. P needs an m_Handle field and one Equals: with
// overloads, taking its address here would be ambiguous.
template<class P>
void RegisterExperimentalPlayable(Tarnix::Image* coreModule, const char* name)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<P>(coreModule, "TrelmEngine.Experimental.Playables", name, kValueType)
        .Field("m_Handle", &P::m_Handle, Tarnix::FieldAttributes::Private)
        .Method("Equals", &P::Equals);
}
} // namespace

// The handles are registered ahead of the value types built on them, and IPlayableBehaviour ahead
// of the class that implements it. Keep new types in that order.
void RegisterPlayables(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    constexpr uint16_t kPrivate = Tarnix::FieldAttributes::Private;
    constexpr const char* kNamespace = "TrelmEngine.Playables";
    // The handle is a raw pointer in C++, so its script type is named outright as IntPtr. The
    // static field points at the C++ constant itself, which Mutable passes on without its const.
    // Member picks between the two Equals overloads: the one taking an object overrides the
    // inherited method, the typed one stands beside it.
    ClassBuilder<PlayableHandle>(coreModule, kNamespace, "PlayableHandle", kValueType)
        .FieldAs("m_Handle", &PlayableHandle::m_Handle, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), kPrivate)
        .Field("m_Version", &PlayableHandle::m_Version, kPrivate)
        .StaticField("m_Null", Mutable(&PlayableHandle::s_Null), kStaticData)
        .Method("get_Null", &PlayableHandle::GetNull, kAccessor)
        .Method("op_Equality", &PlayableHandle::op_Equality)
        .Method("op_Inequality", &PlayableHandle::op_Inequality)
        .Method("CompareVersion", &PlayableHandle::CompareVersion)
        .Method("Equals", Member<PlayableHandle, bool(Tarnix::Object*) const>(&PlayableHandle::Equals), kOverride)
        .Method("Equals", Member<PlayableHandle, bool(const PlayableHandle&) const>(&PlayableHandle::Equals))
        .Method("GetHashCode", &PlayableHandle::GetHashCode, kOverride)
        .Method("IsValid", &PlayableHandle::IsValid)
        .Method("GetPlayableType", &PlayableHandle::GetPlayableType);
    ClassBuilder<PlayableOutputHandle>(coreModule, kNamespace, "PlayableOutputHandle", kValueType)
        .FieldAs("m_Handle", &PlayableOutputHandle::m_Handle, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), kPrivate)
        .Field("m_Version", &PlayableOutputHandle::m_Version, kPrivate)
        .StaticField("m_Null", Mutable(&PlayableOutputHandle::s_Null), kStaticData)
        .Method("get_Null", &PlayableOutputHandle::GetNull, kAccessor)
        .Method("op_Equality", &PlayableOutputHandle::op_Equality)
        .Method("op_Inequality", &PlayableOutputHandle::op_Inequality)
        .Method("CompareVersion", &PlayableOutputHandle::CompareVersion)
        .Method("Equals", Member<PlayableOutputHandle, bool(Tarnix::Object*) const>(&PlayableOutputHandle::Equals), kOverride)
        .Method("Equals", Member<PlayableOutputHandle, bool(const PlayableOutputHandle&) const>(&PlayableOutputHandle::Equals))
        .Method("GetHashCode", &PlayableOutputHandle::GetHashCode, kOverride);
    // Equals is registered without kOverride, so it does not replace the Equals that takes an
    // object.
    ClassBuilder<Playable>(coreModule, kNamespace, "Playable", kValueType)
        .Field("m_Handle", &Playable::m_Handle, kPrivate)
        .StaticField("m_NullPlayable", Mutable(&Playable::s_NullPlayable), kStaticData)
        .Method(".ctor", &Playable::Ctor, kConstructor)
        .Method("GetHandle", &Playable::GetHandle)
        .Method("get_Null", &Playable::GetNull, kAccessor)
        .Method("Equals", &Playable::Equals);
    ClassBuilder<PlayableOutput>(coreModule, kNamespace, "PlayableOutput", kValueType)
        .Field("m_Handle", &PlayableOutput::m_Handle, kPrivate)
        .StaticField("m_NullPlayableOutput", Mutable(&PlayableOutput::s_NullPlayableOutput), kStaticData)
        .Method(".ctor", &PlayableOutput::Ctor, kConstructor)
        .Method("GetHandle", &PlayableOutput::GetHandle)
        .Method("get_Null", &PlayableOutput::GetNull, kAccessor)
        .Method("Equals", &PlayableOutput::Equals);
    // Two private fields are enough here: scripts receive the graph by value and hand it on.
    ClassBuilder<PlayableGraph>(coreModule, kNamespace, "PlayableGraph", kValueType)
        .FieldAs("m_Handle", &PlayableGraph::m_Handle, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), kPrivate)
        .Field("m_Version", &PlayableGraph::m_Version, kPrivate);
    RegisterExperimentalPlayable<Experimental::Playables::CameraPlayable>(coreModule, "CameraPlayable");
    RegisterExperimentalPlayable<Experimental::Playables::MaterialEffectPlayable>(coreModule, "MaterialEffectPlayable");
    RegisterExperimentalPlayable<Experimental::Playables::TextureMixerPlayable>(coreModule, "TextureMixerPlayable");
    // Registers fields alone; behaviours get this record by value in their play, pause and frame
    // methods.
    ClassBuilder<FrameData>(coreModule, kNamespace, "FrameData", kValueType)
        .Field("m_FrameID", &FrameData::m_FrameID, kPrivate)
        .Field("m_DeltaTime", &FrameData::m_DeltaTime, kPrivate)
        .Field("m_Weight", &FrameData::m_Weight, kPrivate)
        .Field("m_EffectiveWeight", &FrameData::m_EffectiveWeight, kPrivate)
        .Field("m_EffectiveParentDelay", &FrameData::m_EffectiveParentDelay, kPrivate)
        .Field("m_EffectiveParentSpeed", &FrameData::m_EffectiveParentSpeed, kPrivate)
        .Field("m_EffectiveSpeed", &FrameData::m_EffectiveSpeed, kPrivate)
        .Field("m_Flags", &FrameData::m_Flags, kPrivate)
        .Field("m_Output", &FrameData::m_Output, kPrivate);
    ClassBuilder<INotificationReceiver>(coreModule, kNamespace, "INotificationReceiver")
        .AbstractMethod<void(Playable, Tarnix::Object*, Tarnix::Object*)>("OnNotify");
    // A method added here needs a namesake with the same parameters on PlayableBehaviour below.
    ClassBuilder<IPlayableBehaviour>(coreModule, kNamespace, "IPlayableBehaviour")
        .AbstractMethod<void(Playable)>("OnGraphStart")
        .AbstractMethod<void(Playable)>("OnGraphStop")
        .AbstractMethod<void(Playable)>("OnPlayableCreate")
        .AbstractMethod<void(Playable)>("OnPlayableDestroy")
        .AbstractMethod<void(Playable, FrameData)>("OnBehaviourPlay")
        .AbstractMethod<void(Playable, FrameData)>("OnBehaviourPause")
        .AbstractMethod<void(Playable, FrameData)>("PrepareFrame")
        .AbstractMethod<void(Playable, FrameData, Tarnix::Object*)>("ProcessFrame");
    // The interface's eight methods are registered under the same names before Interface ties the
    // class to it. Clone is extra and overrides an inherited method.
    ClassBuilder<PlayableBehaviour>(coreModule, kNamespace, "PlayableBehaviour")
        .Constructor<&PlayableBehaviour::Ctor>()
        .Method("OnGraphStart", &PlayableBehaviour::OnGraphStart, kOverride)
        .Method("OnGraphStop", &PlayableBehaviour::OnGraphStop, kOverride)
        .Method("OnPlayableCreate", &PlayableBehaviour::OnPlayableCreate, kOverride)
        .Method("OnPlayableDestroy", &PlayableBehaviour::OnPlayableDestroy, kOverride)
        .Method("OnBehaviourPlay", &PlayableBehaviour::OnBehaviourPlay, kOverride)
        .Method("OnBehaviourPause", &PlayableBehaviour::OnBehaviourPause, kOverride)
        .Method("PrepareFrame", &PlayableBehaviour::PrepareFrame, kOverride)
        .Method("ProcessFrame", &PlayableBehaviour::ProcessFrame, kOverride)
        .Method("Clone", &PlayableBehaviour::Clone, kOverride)
        .Interface<IPlayableBehaviour>();

    // The builder is kept in a variable because the nested factory needs the finished outer class
    // before the statics are added.
    ClassBuilder<PlayableOutputInfo> outputInfo(coreModule, kNamespace, "PlayableOutputInfo", kValueType);
    ClassBuilder<PlayableOutputFactory>(outputInfo.Get(), "PlayableOutputFactory", Tarnix::TypeAttributes::NestedPublic | Tarnix::TypeAttributes::Sealed);
    // These statics hold null and 0 until the type initialiser attached here has run.
    outputInfo.StaticField("s_None", &PlayableOutputInfo::s_None, kPrivateStatic)
        .StaticField("s_DefaultDuration", &PlayableOutputInfo::s_DefaultDuration, kPrivateStatic)
        .TypeInitializer<&PlayableOutputInfo::InitializeType>();
    // The class is abstract because of CreatePlayable; duration and outputs have defaults, so a
    // script asset overrides them when it needs other answers.
    ClassBuilder<PlayableAsset>(coreModule, kNamespace, "PlayableAsset", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Abstract)
        .Constructor<&PlayableAsset::Ctor>()
        .AbstractMethod<Playable(PlayableGraph, GameObject*)>("CreatePlayable")
        .Method("get_duration", &PlayableAsset::GetDuration, kOverride | kAccessor)
        .Method("get_outputs", &PlayableAsset::GetOutputs, kOverride | kAccessor)
        .Method("Internal_CreatePlayable", &PlayableAsset::Internal_CreatePlayable, kInternal)
        .Method("Internal_GetPlayableAssetDuration", &PlayableAsset::Internal_GetPlayableAssetDuration, kInternal);
}
} // namespace Playables
} // namespace TrelmEngine
