#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(TrailRenderer)

TrailRenderer::TrailRenderer(MemLabelId label)
    : Renderer(label, kRendererTrail)
    , m_Parameters(TRELM_NEW(LineParameters, label)(label))
{
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

TrailRenderer::~TrailRenderer()
{
    SharedObject::Release(m_Parameters);
}

void TrailRenderer::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<TrailRenderer>("TrailRenderer", "", "Core", kClassID);
    // The width multiplier's animation binding comes and goes with the class.
    registration.initCallback = &RegisterTrailRendererParametersBinding;
    registration.cleanupCallback = &UnregisterTrailRendererParametersBinding;
    GetTypeManager().RegisterType(registration);
}

LineParameters& TrailRenderer::GetWritableParameters()
{
    m_Parameters = LineParameters::MakeUnique(m_Parameters);
    return *m_Parameters;
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    GetWritableParameters().SetDefaults();
}

void TrailRenderer::CheckConsistency()
{
    GetWritableParameters().Validate();
}

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time");
    if constexpr (TransferFunction::kIsReading)
        transfer.Transfer(GetWritableParameters(), "m_Parameters");
    else
        transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Transfer(m_Emitting, "m_Emitting");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The first form kept two widths of its own.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            float startWidth = 1.0f, endWidth = 1.0f;
            transfer.Transfer(startWidth, "m_StartWidth");
            transfer.Transfer(endWidth, "m_EndWidth");
            GetWritableParameters().SetWidthsFromTwoValues(startWidth, endWidth);
        }
    }
}
TRELM_IMPLEMENT_SERIALIZE(TrailRenderer)
