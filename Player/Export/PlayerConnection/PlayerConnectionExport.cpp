/*
 * Answers the script API's player-connection calls without keeping any state. Each entry of the
 * binding table pairs a managed signature with a small native function, and
 * GetPlayerConnectionBindings hands out the table. Calls that carry a message ID still run it
 * through the string conversion; the others return at once.
 */
#include "Player/Export/PlayerConnection/PlayerConnectionExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"

namespace
{
    // The message IDs are converted as every string argument is, then dropped.
    void DropMessageId(ScriptingStringPtr messageId)
    {
        Marshalling::StringArgument text(messageId);
        // Called for the conversion alone: the resulting string is discarded, and nothing of the
        // ID outlives this function.
        text.ToCoreString();
    }

    Marshalling::ScriptingBool Bind_PlayerConnectionInternal_IsConnected() { return false; }
    void Bind_PlayerConnectionInternal_Initialize() {}
    void Bind_PlayerConnectionInternal_RegisterInternal(ScriptingStringPtr messageId) { DropMessageId(messageId); }
    void Bind_PlayerConnectionInternal_UnregisterInternal(ScriptingStringPtr messageId) { DropMessageId(messageId); }
    // The byte array and the size are unnamed because neither is read, so their values, a null
    // array included, make no difference here.
    void Bind_PlayerConnectionInternal_SendMessage(ScriptingStringPtr messageId, ScriptingArrayPtr, int32_t) { DropMessageId(messageId); }
    void Bind_PlayerConnectionInternal_PollInternal() {}
    void Bind_PlayerConnectionInternal_DisconnectAll() {}

    // The text names the managed method with its parameter types, so a changed script signature
    // needs its entry and its function changed together.
    const InternalCallBinding kPlayerConnectionBindings[] = {
        {"TrelmEngine.PlayerConnectionInternal::IsConnected()", BindingFunction(&Bind_PlayerConnectionInternal_IsConnected)},
        {"TrelmEngine.PlayerConnectionInternal::Initialize()", BindingFunction(&Bind_PlayerConnectionInternal_Initialize)},
        {"TrelmEngine.PlayerConnectionInternal::RegisterInternal(System.String)", BindingFunction(&Bind_PlayerConnectionInternal_RegisterInternal)},
        {"TrelmEngine.PlayerConnectionInternal::UnregisterInternal(System.String)", BindingFunction(&Bind_PlayerConnectionInternal_UnregisterInternal)},
        {"TrelmEngine.PlayerConnectionInternal::SendMessage(System.String,System.Byte[],System.Int32)", BindingFunction(&Bind_PlayerConnectionInternal_SendMessage)},
        {"TrelmEngine.PlayerConnectionInternal::PollInternal()", BindingFunction(&Bind_PlayerConnectionInternal_PollInternal)},
        {"TrelmEngine.PlayerConnectionInternal::DisconnectAll()", BindingFunction(&Bind_PlayerConnectionInternal_DisconnectAll)},
    };

    // The count comes from the array itself, so a new entry above is included without a number to
    // update.
    const InternalCallBindingTable kPlayerConnectionBindingTable = {"Runtime/Export/PlayerConnection/PlayerConnectionExport", kPlayerConnectionBindings,
                                                                    sizeof(kPlayerConnectionBindings) / sizeof(kPlayerConnectionBindings[0])};
}

const InternalCallBindingTable& GetPlayerConnectionBindings()
{
    return kPlayerConnectionBindingTable;
}
