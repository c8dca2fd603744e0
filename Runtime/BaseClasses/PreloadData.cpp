/*
 * Defines the preload list's empty state and its serialized form, with one Transfer template whose
 * call order is the order of the stored fields.
 */
#include "Runtime/BaseClasses/PreloadData.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"

TRELM_IMPLEMENT_OBJECT_CLASS(PreloadData)

PreloadData::PreloadData(MemLabelId label)
    : NamedObject(label), m_Assets(label), m_Dependencies(label), m_ExplicitDataLayout(false)
{
}

void PreloadData::Reset()
{
    Super::Reset();
    m_Assets.clear();
    m_Dependencies.clear();
    m_ExplicitDataLayout = false;
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    // The base fields go first, so the name precedes the lists in the data.
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
}
TRELM_IMPLEMENT_SERIALIZE(PreloadData)
