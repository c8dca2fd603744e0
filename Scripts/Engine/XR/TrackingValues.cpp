/*
 * Implements the parts of TrackableId that need the runtime, namely its shared invalid value,
 * boxed equality and text form, and registers the tracking types that XR features report. The
 * invalid identifier is a static set by the type initialiser, so its getter initialises the class
 * before reading it. The planes, reference points and raycast hits are registered as plain
 * records, with fields and no methods.
 */
#include "Scripts/Engine/XR/TrackingValues.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::Experimental::XR
{
TrackableId TrackableId::s_InvalidId{};

void TrackableId::Cctor()
{
    // The invalid identifier is the one with both halves zero, so a zeroed TrackableId compares
    // equal to it.
    s_InvalidId = TrackableId{0, 0};
}

TrackableId TrackableId::GetInvalidId()
{
    // Reads of the static from script code go through this getter, and the call here keeps the
    // type initialiser ahead of the first read.
    StaticClass()->EnsureInitialized();
    return s_InvalidId;
}

bool TrackableId::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

Tarnix::String* TrackableId::ToString() const
{
    // X16 writes each half as upper-case hexadecimal padded to 16 digits, so halves 1 and 42 give
    // 0000000000000001-000000000000002A. The fixed width keeps the text of different identifiers
    // distinct and equally long. The halves are boxed because the formatter takes objects.
    return InvariantText::Format("{0:X16}-{1:X16}", {Tarnix::Box(m_SubId1), Tarnix::Box(m_SubId2)});
}

void RegisterTrackingValues(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = "TrelmEngine.Experimental.XR";
    // The static field and TypeInitializer belong together: without the initialiser entry,
    // EnsureInitialized in the getter would have no Cctor to run.
    ClassBuilder<TrackableId>(module, ns, "TrackableId", kValueType)
        .Field("m_SubId1", &TrackableId::m_SubId1, FieldAttributes::Private)
        .Field("m_SubId2", &TrackableId::m_SubId2, FieldAttributes::Private)
        .StaticField("s_InvalidId", &TrackableId::s_InvalidId, FieldAttributes::Private | FieldAttributes::Static)
        .Method("get_invalidId", &TrackableId::GetInvalidId, kAccessor)
        .Method("Equals", Member<TrackableId, bool(const TrackableId&) const>(&TrackableId::Equals))
        .Method("Equals", Member<TrackableId, bool(Tarnix::Object*) const>(&TrackableId::Equals), kOverride)
        .Method("GetHashCode", &TrackableId::GetHashCode, kOverride)
        .Method("ToString", &TrackableId::ToString, kOverride)
        .Method("op_Equality", &TrackableId::op_Equality, kAccessor)
        .Method("op_Inequality", &TrackableId::op_Inequality, kAccessor)
        .TypeInitializer<&TrackableId::Cctor>();
    // These three are registered by name alone, with no fields or methods listed here.
    ClassBuilder<TrackingState>(module, ns, "TrackingState");
    ClassBuilder<TrackableType>(module, ns, "TrackableType");
    ClassBuilder<PlaneAlignment>(module, ns, "PlaneAlignment");
    // The string names are what script-side lookup sees, so a renamed C++ member needs its string
    // kept unchanged.
    ClassBuilder<BoundedPlane>(module, ns, "BoundedPlane", kValueType)
        .Field("m_SubsystemNumber", &BoundedPlane::m_SubsystemNumber, FieldAttributes::Private)
        .Field("m_InstanceId", &BoundedPlane::m_InstanceId, FieldAttributes::Private)
        .Field("m_SubsumedById", &BoundedPlane::m_SubsumedById, FieldAttributes::Private)
        .Field("m_Pose", &BoundedPlane::m_Pose, FieldAttributes::Private)
        .Field("m_Center", &BoundedPlane::m_Center, FieldAttributes::Private)
        .Field("m_Size", &BoundedPlane::m_Size, FieldAttributes::Private)
        .Field("m_Alignment", &BoundedPlane::m_Alignment, FieldAttributes::Private);
    ClassBuilder<ReferencePoint>(module, ns, "ReferencePoint", kValueType)
        .Field("m_Id", &ReferencePoint::m_Id, FieldAttributes::Private)
        .Field("m_TrackingState", &ReferencePoint::m_TrackingState, FieldAttributes::Private)
        .Field("m_Pose", &ReferencePoint::m_Pose, FieldAttributes::Private);
    ClassBuilder<XRRaycastHit>(module, ns, "XRRaycastHit", kValueType)
        .Field("m_TrackableId", &XRRaycastHit::m_TrackableId, FieldAttributes::Private)
        .Field("m_Pose", &XRRaycastHit::m_Pose, FieldAttributes::Private)
        .Field("m_Distance", &XRRaycastHit::m_Distance, FieldAttributes::Private)
        .Field("m_HitType", &XRRaycastHit::m_HitType, FieldAttributes::Private);
}
} // namespace TrelmEngine::Experimental::XR
