/*
 * Supplies the native and script types the binding tests animate. Native types go to the type
 * manager and script classes into the game image, in two separate steps, because the second needs
 * a running script runtime. The Transfer methods define the stored layout that attribute names are
 * matched against. The recording binding answers from preset values and logs each attribute it is
 * asked about.
 */
#include "Modules/Animation/AnimationBindingTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "TestSupport/Core/TestClassIDs.h"

#include <algorithm>
#include <cstdint>

TRELM_IMPLEMENT_OBJECT_CLASS(AnimatedFields)
TRELM_IMPLEMENT_OBJECT_CLASS(AnimatorStandIn)
TRELM_IMPLEMENT_OBJECT_CLASS(AvatarUser)

namespace
{
void CountAvatarModified(Object* receiver, int, void*)
{
    ++static_cast<AvatarUser*>(receiver)->modified;
}

// Set as the type's initCallback; it connects the avatar message to the counter. Registering for
// AvatarUser is what makes the cast in the callback valid.
void InitializeAvatarUser()
{
    GetMessageHandler().RegisterMessageCallback(AvatarUser::GetTypeStatic(), EngineMessages::kOnDidModifyAvatarMessage, &CountAvatarModified, nullptr);
}
} // namespace

template<class TransferFunction>
void AnimatedInner::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(count, "count");
}

template<class TransferFunction>
void AnimatedFields::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(speed, "m_Speed");
    transfer.Transfer(flag, "m_Flag");
    transfer.Transfer(toggle, "m_Toggle", 0x100);
    transfer.Transfer(level, "m_Level");
    // Three one-byte fields come before this; the padding puts the four-byte m_Count back on its
    // boundary.
    transfer.Align();
    transfer.Transfer(count, "m_Count");
    transfer.Transfer(hidden, "m_Hidden", 0x800000);
    transfer.Transfer(inner, "m_Inner");
    transfer.Transfer(precise, "m_Precise");
}
TRELM_IMPLEMENT_SERIALIZE(AnimatedFields)

bool RecordingBinding::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding&) const
{
    // Logged before the answer, so refused attributes and reference curves are recorded too.
    asked.push_back(attribute);
    return !isPPtrCurve && std::find(m_Accepted.begin(), m_Accepted.end(), attribute) != m_Accepted.end();
}

const TypeRecord* RecordingBinding::BindValue(Object& target, const GenericBinding&, BoundCurve& bound) const
{
    if (refuseBind)
        return nullptr;
    // The tag only poses as an address, to show which binding was used; it must not be
    // dereferenced.
    bound.targetPtr = reinterpret_cast<void*>(intptr_t(m_Tag));
    bound.targetObject = &target;
    return &NonObjectTypes::Float;
}

void RegisterAnimationBindingTestTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<AnimatedFields>("AnimatedFields", "", "Tests", TestClassIDs::kAnimation + 11));
    types.RegisterType(MakeObjectTypeRegistration<AnimatorStandIn>("Animator", "", "Tests", 95));
    TypeRegistration user = MakeObjectTypeRegistration<AvatarUser>("AvatarUser", "", "Tests", TestClassIDs::kAnimation + 12);
    // Has to be set before RegisterType receives the registration.
    user.initCallback = &InitializeAvatarUser;
    types.RegisterType(user);
}

void AnimationBindingTest::RegisterAnimationBindingScriptClasses()
{
    using namespace Tarnix;
    // The runtime must already be started, so that the game image can be found.
    Image* game = Image::Find(Tarnix::kGameImageFileName);
    ClassBuilder<Mood>(game, "Game", "Mood");
    ClassBuilder<Gait>(game, "Game", "Gait", TypeAttributes::Public | TypeAttributes::Serializable).Field("stride", &Gait::stride).Field("mood", &Gait::mood);
    ClassBuilder<AnimatedScript>(game, "Game", "AnimatedScript")
        .Field("speed", &AnimatedScript::speed)
        .Field("count", &AnimatedScript::count)
        .Field("mood", &AnimatedScript::mood)
        .Field("gait", &AnimatedScript::gait)
        .Field("host", &AnimatedScript::host)
        .Field("other", &AnimatedScript::other);
}
