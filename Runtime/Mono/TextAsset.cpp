/*
 * Holds a block of bytes as a named asset, transfers it after the base class's fields, and hands
 * it to scripts as a fresh byte array.
 */
#include "Runtime/Mono/TextAsset.h"

#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <climits>
#include <cstring>

// Side by side: a file holds them by the thousand, and the load's passes after the read walk them.
TRELM_IMPLEMENT_OBJECT_CLASS_IN_ARENA(TextAsset)

TextAsset::TextAsset(MemLabelId label)
    : NamedObject(label),
      m_Script(kMemString)
{
}

void TextAsset::SetScriptText(const core::string& text)
{
    m_Script = text;
}

ScriptingArrayPtr TextAsset::GetBytesAsManagedArray() const
{
    ScriptingManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr byteClass = manager != nullptr ? manager->GetCommonClasses().byteClass : nullptr;
    // Array lengths are signed 32-bit, so longer content is refused before the cast below could
    // wrap.
    if (byteClass == nullptr || m_Script.size() > size_t(INT_MAX))
        return nullptr;
    const int length = int(m_Script.size());
    ScriptingArrayPtr array = Scripting::NewArray(byteClass, 1, length);
    // Empty content gives an empty array, not null; it has no element 0 whose address could be
    // taken.
    if (array != nullptr && length != 0)
        memcpy(Scripting::GetArrayElementAddress(array, 0, 1), m_Script.c_str(), size_t(length));
    return array;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    // The base fields come first in the stream; swapping the two calls would change the stored
    // layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", 0x4000001);
}
TRELM_IMPLEMENT_SERIALIZE(TextAsset)
