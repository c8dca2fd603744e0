/*
 * Supplies the out-of-line equality and hash bodies for device features and feature usages, and
 * registers every XR input value type with the script runtime. Each type has a typed Equals that
 * holds the comparison rule, while the object overload goes through EqualsBoxedValue and the
 * operators go through the typed one. The device feature bodies are templates defined here, and
 * the three registrations at the end are what instantiate them. The node state and the device have
 * fields only, with no equality of their own registered.
 */
#include "Scripts/Engine/XR/InputValues.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/XR/TrackingValues.h"

namespace TrelmEngine::XR
{
template<int Which>
bool DeviceFeature<Which>::Equals(Tarnix::Object* other) const
{
    return EqualsBoxedValue(*this, other);
}

// The shift is done on an unsigned 32-bit index, so its top bit drops out: index 3 contributes 6,
// and indexes 1 and 0x80000001 both contribute 2. Equal values give equal hashes because both
// fields that Equals compares feed the result, but unequal values may collide.
template<int Which>
int32_t DeviceFeature<Which>::GetHashCode() const
{
    return static_cast<int32_t>(m_FeatureIndex << 1) ^ Experimental::XR::HashOf(m_DeviceId);
}

bool InputFeatureUsage::Equals(const InputFeatureUsage& other) const
{
    // The pointer test comes first, so one shared string, or two null names, match without a call.
    // If just one name is null the null checks make the result false, and Equals runs only when
    // both strings exist.
    const bool sameName = m_Name == other.m_Name || (m_Name != nullptr && other.m_Name != nullptr && m_Name->Equals(other.m_Name));
    return sameName && m_InternalType == other.m_InternalType;
}

bool InputFeatureUsage::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t InputFeatureUsage::GetHashCode() const
{
    // Two null names compare equal above, but a usage with a null name has no hash, so it can't
    // serve as a key in a hashed collection. With type 5 the name's hash is XORed with 10.
    if (m_Name == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    return m_Name->GetHashCode() ^ static_cast<int32_t>(m_InternalType << 1);
}

namespace
{
using namespace Tarnix;
using namespace RegistrationHelpers;
const char* const kNamespace = "TrelmEngine.XR";

template<class Feature>
void RegisterDeviceFeature(Image* module, const char* name)
{
    // Equals is overloaded, so its plain address would be ambiguous; Member names the signature
    // wanted. Only the object overload carries kOverride, as it replaces the base method.
    ClassBuilder<Feature>(module, kNamespace, name, kValueType)
        .Field("m_DeviceId", &Feature::m_DeviceId, FieldAttributes::Private)
        .Field("m_FeatureIndex", &Feature::m_FeatureIndex, FieldAttributes::Private)
        .Method("Equals", Member<Feature, bool(const Feature&) const>(&Feature::Equals))
        .Method("Equals", Member<Feature, bool(Tarnix::Object*) const>(&Feature::Equals), kOverride)
        .Method("GetHashCode", &Feature::GetHashCode, kOverride)
        .Method("op_Equality", &Feature::op_Equality, kAccessor)
        .Method("op_Inequality", &Feature::op_Inequality, kAccessor);
}
} // namespace

void RegisterInputValues(Image* module)
{
    RegisterDeviceFeature<Bone>(module, "Bone");
    RegisterDeviceFeature<Eyes>(module, "Eyes");
    RegisterDeviceFeature<Hand>(module, "Hand");
    using Usage = InputFeatureUsage;
    ClassBuilder<Usage>(module, kNamespace, "InputFeatureUsage", kValueType)
        .Field("m_Name", &Usage::m_Name, FieldAttributes::Private)
        .Field("m_InternalType", &Usage::m_InternalType, FieldAttributes::Private)
        .Method("get_name", &Usage::GetName, kAccessor)
        .Method("Equals", Member<Usage, bool(const Usage&) const>(&Usage::Equals))
        .Method("Equals", Member<Usage, bool(Tarnix::Object*) const>(&Usage::Equals), kOverride)
        .Method("GetHashCode", &Usage::GetHashCode, kOverride)
        .Method("op_Equality", &Usage::op_Equality, kAccessor)
        .Method("op_Inequality", &Usage::op_Inequality, kAccessor);
    ClassBuilder<XRNodeState>(module, kNamespace, "XRNodeState", kValueType)
        .Field("m_Type", &XRNodeState::m_Type, FieldAttributes::Private)
        .Field("m_AvailableFields", &XRNodeState::m_AvailableFields, FieldAttributes::Private)
        .Field("m_Position", &XRNodeState::m_Position, FieldAttributes::Private)
        .Field("m_Rotation", &XRNodeState::m_Rotation, FieldAttributes::Private)
        .Field("m_Velocity", &XRNodeState::m_Velocity, FieldAttributes::Private)
        .Field("m_AngularVelocity", &XRNodeState::m_AngularVelocity, FieldAttributes::Private)
        .Field("m_Acceleration", &XRNodeState::m_Acceleration, FieldAttributes::Private)
        .Field("m_AngularAcceleration", &XRNodeState::m_AngularAcceleration, FieldAttributes::Private)
        .Field("m_Tracked", &XRNodeState::m_Tracked, FieldAttributes::Private)
        .Field("m_UniqueID", &XRNodeState::m_UniqueID, FieldAttributes::Private);
    ClassBuilder<InputDevice>(module, kNamespace, "InputDevice", kValueType)
        .Field("m_DeviceId", &InputDevice::m_DeviceId, FieldAttributes::Private);
    ClassBuilder<InputDevices>(module, kNamespace, "InputDevices", kStaticClass);
}
} // namespace TrelmEngine::XR
