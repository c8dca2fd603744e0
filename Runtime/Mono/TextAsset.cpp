#include "Runtime/Mono/TextAsset.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"

TRELM_IMPLEMENT_OBJECT_CLASS(TextAsset)

TextAsset::TextAsset(MemLabelId label)
    : NamedObject(label),
      m_Script(kMemString)
{
}

void TextAsset::SetScriptText(const core::string& text)
{
    m_Script = text;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", 0x4000001);
}
TRELM_IMPLEMENT_SERIALIZE(TextAsset)
