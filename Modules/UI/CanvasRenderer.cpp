#include "Modules/UI/CanvasRenderer.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"

namespace UI
{
TRELM_IMPLEMENT_OBJECT_CLASS(CanvasRenderer)

    CanvasRenderer::CanvasRenderer(MemLabelId label) : Trelm::Component(label), m_CullTransparentMesh(false) {}

    template<class TransferFunction>
    void CanvasRenderer::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_CullTransparentMesh, "m_CullTransparentMesh", 0x800000);
    }
    TRELM_IMPLEMENT_SERIALIZE(CanvasRenderer)
}
