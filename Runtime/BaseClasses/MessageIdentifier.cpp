/*
 * Gathers the statically declared messages into one shared pointer list and turns each position in
 * it into a message ID. The registry's start-up record creates the list, then the identifiers' own
 * records push themselves into it. SortAndNumberAll runs after that: it reports clashing
 * definitions, reorders the list in place and stores the masked count beside it.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/BaseClasses/MessageIdentifier"

namespace
{
    // Null before CreateRegistry and after DestroyRegistry. The list holds pointers only; the
    // identifiers are owned by whoever declares them.
    dynamic_array<MessageIdentifier*>* s_MessageIdentifiers = nullptr;
    int s_MaskedMessageCount = 0;

    void CreateRegistry(void*)
    {
        s_MessageIdentifiers = TRELM_NEW(dynamic_array<MessageIdentifier*>, kMemPermanent)(kMemDynamicArray);
    }

    void DestroyRegistry(void*)
    {
        TRELM_DELETE(s_MessageIdentifiers, kMemPermanent);
        s_MessageIdentifiers = nullptr;
        s_MaskedMessageCount = 0;
    }

    // Before the identifiers' own records (order 0) append themselves.
    RegisterRuntimeInitializeAndCleanup s_RegistryNode(&CreateRegistry, &DestroyRegistry, -1);

    bool IsMasked(const MessageIdentifier* identifier) { return (identifier->options & MessageIdentifier::kUseSupportedMessageMask) != 0; }

    // Null equals only null, so a missing parameter name differs from an empty one.
    bool SameText(const char* a, const char* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        return strcmp(a, b) == 0;
    }

    void LogConflict(const char* prefix, const char* name, const char* suffix)
    {
        TRELM_ERROR("%s%s%s", prefix, name, suffix);
    }
}

// The record hands this back to AppendToRegistry at start-up, so an identifier has to stay at its
// address. It needs no cleanup callback, as DestroyRegistry drops the whole list.
MessageIdentifier::MessageIdentifier(const char* name, int messageOptions, const TypeRecord* type, const char* parameterName)
    : messageName(name)
    , scriptParameterName(parameterName)
    , parameterType(type)
    , options(messageOptions)
    , messageID(-1)
    , m_RegistryNode(&AppendToRegistry, nullptr, 0, this)
{
}

void MessageIdentifier::AppendToRegistry(void* identifier)
{
    if (s_MessageIdentifiers != nullptr)
        s_MessageIdentifiers->push_back(static_cast<MessageIdentifier*>(identifier));
}

int MessageIdentifier::SortAndNumber(dynamic_array<MessageIdentifier*>& identifiers)
{
    // First definition of each name, in registration order, sorted by name for the lookup.
    dynamic_array<MessageIdentifier*> first(kMemTempAlloc);
    first.reserve(identifiers.size());
    auto byName = [](const MessageIdentifier* a, const MessageIdentifier* b) { return strcmp(a->messageName, b->messageName) < 0; };
    for (MessageIdentifier* identifier : identifiers)
    {
        // The slot is either the same name or the place that keeps the list sorted. With A and C
        // stored, B gets C's slot and is inserted there; a second B lands on the first and is
        // compared with it.
        MessageIdentifier** at = std::lower_bound(first.begin(), first.end(), identifier, byName);
        if (at == first.end() || strcmp((*at)->messageName, identifier->messageName) != 0)
        {
            first.insert(at, identifier);
            continue;
        }
        // Duplicates are only reported. They stay in the list and get IDs of their own.
        const MessageIdentifier* original = *at;
        const char* const kSameParameter = ". The parameter of one message has to be the same across all definitions of that message.";
        if (original->parameterType != identifier->parameterType)
            LogConflict("There are conflicting definitions of the message: ", identifier->messageName, kSameParameter);
        if (!SameText(original->scriptParameterName, identifier->scriptParameterName))
            LogConflict("There are conflicting definitions of the message: ", identifier->messageName, kSameParameter);
        if (original->options != identifier->options)
            LogConflict("There are conflicting options of the message: ", identifier->messageName, "");
    }

    // Masked identifiers sort first, then names decide. Masked Z, plain A and masked B become B 0,
    // Z 1, A 2, and the result is 2.
    std::sort(identifiers.begin(), identifiers.end(), [](const MessageIdentifier* a, const MessageIdentifier* b) {
        if (IsMasked(a) != IsMasked(b))
            return IsMasked(a);
        return strcmp(a->messageName, b->messageName) < 0;
    });

    int masked = 0;
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        identifiers[i]->messageID = int32_t(i);
        masked += IsMasked(identifiers[i]) ? 1 : 0;
    }
    return masked;
}

void MessageIdentifier::SortAndNumberAll()
{
    s_MaskedMessageCount = SortAndNumber(GetMessageIdentifierRegistry());
}

dynamic_array<MessageIdentifier*>& GetMessageIdentifierRegistry()
{
    // Valid only between the registry's start-up and cleanup callbacks; there is no null check.
    return *s_MessageIdentifiers;
}

int GetMaskedMessageCount()
{
    return s_MaskedMessageCount;
}
