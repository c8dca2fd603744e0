/*
 * Walks the three fields in stored order through whichever transfer kind is passed, and compares
 * two ranges, the cheap integers first and the path text last.
 */
#include "Runtime/Serialize/StreamedResource.h"

#include "Runtime/Serialize/SerializeRecordTransfer.h"

template<class TransferFunction>
void StreamedResource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Source, "m_Source");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}
TRELM_INSTANTIATE_TRANSFER(StreamedResource)

bool StreamedResource::operator==(const StreamedResource& other) const
{
    return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
}
