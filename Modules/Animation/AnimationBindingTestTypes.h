#pragma once
// The binding tests' types: a component with one field of each animatable shape (and some that
// are not), a stand-in for the animator class (its persistent ID) and custom bindings that
// record what they are asked.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"

#include <functional>
#include <string>
#include <vector>

struct AnimatedInner
{
    float x = 0.0f;
    int32_t count = 0;

    static const char* GetTypeString() { return "AnimatedInner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class AnimatedFields : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(AnimatedFields, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(AnimatedFields)
public:
    explicit AnimatedFields(MemLabelId label) : Component(label) {}

    float speed = 0.0f;
    bool flag = false;
    uint8_t toggle = 0;   // a byte marked as a bool
    uint8_t level = 0;    // a plain byte: not animatable
    int32_t count = 0;
    float hidden = 0.0f;  // marked not animatable
    AnimatedInner inner;
    double precise = 0.0; // no animatable shape
    int32_t awakeModes = 0; // not stored: counts AwakeFromLoad(16)
    std::function<void()> onAnimated; // runs inside each AwakeFromLoad(16)

    void AwakeFromLoad(int mode) override
    {
        if (mode != 16)
            return;
        ++awakeModes;
        if (onAnimated)
            onAnimated();
    }
};

// The animator's persistent class ID, for the muscle-curve rules.
class AnimatorStandIn : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(AnimatorStandIn, Trelm::Component)
public:
    explicit AnimatorStandIn(MemLabelId label) : Component(label) {}
};

// Holds avatars and counts the "OnDidModifyAvatar" messages they send it.
class AvatarUser : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(AvatarUser, Object)
public:
    explicit AvatarUser(MemLabelId label) : Object(label), users(this) {}
    DependentsList users;
    int modified = 0;

protected:
    ~AvatarUser() override {}
};

// Accepts the attributes it was given; BindValue writes its tag into the address field.
class RecordingBinding final : public IAnimationBinding
{
public:
    RecordingBinding(std::vector<std::string> accepted, int tag) : m_Accepted(std::move(accepted)), m_Tag(tag) {}

    float GetFloatValue(const BoundCurve&) const override { return value; }
    void SetFloatValue(const BoundCurve&, float v) const override { value = v; }
    void SetPPtrValue(const BoundCurve&, int32_t id) const override { reference = id; }
    int32_t GetPPtrValue(const BoundCurve&) const override { return reference; }
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;

    mutable std::vector<std::string> asked;
    mutable float value = 0.0f;
    mutable int32_t reference = 0;
    bool refuseBind = false;

private:
    std::vector<std::string> m_Accepted;
    int m_Tag;
};

void RegisterAnimationBindingTestTypes();

namespace AnimationBindingTest
{
enum class Mood : int32_t
{
    Calm,
    Angry
};
TARNIX_ENUM(Mood)

struct Gait
{
    TARNIX_VALUE_TYPE(Gait)
    float stride;
    Mood mood;
};

// A behaviour with a field of each script shape: numbers, an enumeration (also nested), a
// reference to an engine object and one to another behaviour.
class AnimatedScript : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(AnimatedScript, MonoTest::MonoBehaviourScript)
public:
    float speed;
    int32_t count;
    Mood mood;
    Gait gait;
    MonoTest::ScriptHostScript* host;
    MonoTest::PlainStart* other;
};

// The script classes, into the game image before the metadata check.
void RegisterAnimationBindingScriptClasses();
} // namespace AnimationBindingTest
