#pragma once
// MessageIdentifier: one named message ("OnTriggerEnter", "OnTransformParentChanged", ...),
// declared once as a static in the unit that sends it. At start-up every identifier joins the
// message registry; SortAndNumberAll then gives the messages tracked in a game object's
// supported-message mask (option 8) the IDs 0.. and numbers the rest in name order.
// Main thread.

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstdint>

struct TypeRecord;
template<typename T> class dynamic_array;

class MessageIdentifier
{
public:
    enum Options
    {
        kNoOptions = 0,
        kSendToScripts = 1,           // also delivered to scripts that define the method
        kSenderOption4 = 4,           // set by some render, animator and physics senders
        kUseSupportedMessageMask = 8  // tracked in the game object's 32-bit message mask
    };

    // Joins the registry when the start-up initialisers run. parameterType null = no data.
    MessageIdentifier(const char* name, int options, const TypeRecord* parameterType = nullptr, const char* scriptParameterName = nullptr);
    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    // Logs conflicting definitions of one name, sorts and numbers the registry.
    static void SortAndNumberAll();
    // The same on any list of identifiers; returns the number of option-8 identifiers.
    static int SortAndNumber(dynamic_array<MessageIdentifier*>& identifiers);

    const char* messageName;
    const char* scriptParameterName;
    const TypeRecord* parameterType;
    int32_t options;
    int32_t messageID; // -1 until numbered

private:
    static void AppendToRegistry(void* identifier);

    RegisterRuntimeInitializeAndCleanup m_RegistryNode;
};

// Every identifier, in ID order once numbered.
dynamic_array<MessageIdentifier*>& GetMessageIdentifierRegistry();
// Identifiers with option 8 (they hold IDs 0 .. count - 1).
int GetMaskedMessageCount();
