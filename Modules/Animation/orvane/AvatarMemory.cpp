/*
 * Lists the fields of an animator's avatar memory for whatever transfer type visits them, one
 * template serving each instantiated direction.
 */
#include "Modules/Animation/orvane/AvatarMemory.h"

#include "Runtime/Serialize/SerializeRecordTransfer.h"

namespace orvane
{
template<class TransferFunction>
void AvatarMemory::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AvatarX, "m_AvatarX");
    transfer.Transfer(m_LeftFootX, "m_LeftFootX");
    transfer.Transfer(m_RightFootX, "m_RightFootX");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_PivotWeight, "m_PivotWeight");
    transfer.Transfer(m_FirstEvaluation, "m_FirstEvaluation");
    // Two one-byte flags end the record, so the stream is aligned after them.
    transfer.Transfer(m_PoseWritten, "m_PoseWritten");
    transfer.Align();
}

TRELM_INSTANTIATE_TRANSFER(AvatarMemory)
} // namespace orvane
