/*
 * Creates the generic class definitions behind the kits' dictionaries and holds the non-template
 * helpers that their templates call. RegisterCommonKitScripts fills the static pointers, and the
 * getters hand them to DictionaryRegistration.h, which builds each concrete instance from them.
 * Until it has run the getters return null, so no dictionary class may be requested earlier. The
 * Raise functions turn failures into managed exceptions, and the text helpers assemble what
 * ToString returns.
 */
#include "Scripts/Kits/Common/CommonKitScripts.h"

#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Kits/Common/DictionaryRegistration.h"

namespace KitsCommon
{
namespace
{
Tarnix::Class* s_OrderedDefinition = nullptr;
Tarnix::Class* s_EnumeratorDefinition = nullptr;
Tarnix::Class* s_KeyCollectionDefinition = nullptr;
Tarnix::Class* s_ValueCollectionDefinition = nullptr;
Tarnix::Class* s_ReadOnlyDefinition = nullptr;
} // namespace

void RaiseKeyExists()
{
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "The key already exists in this dictionary.");
}

void RaiseIndexOutOfRange()
{
    Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), "The index is beyond the dictionary's entries.");
}

// CopyToTarget calls this for a null target too, not just for an object of another class.
void RaiseNotADictionary()
{
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "The target is no dictionary of the same kind.");
}

void RaiseReset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), "The walk cannot be restarted; ask for a new enumerator.");
}

void RaiseNotImplemented(const char* member)
{
    // With "SyncRoot" as member the text reads "SyncRoot is not implemented by OrderedDictionary."
    const std::string message = member ? std::string(member) + " is not implemented by OrderedDictionary." : "The method or operation is not implemented.";
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), message.c_str());
}

void RaiseReadOnly()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), "This dictionary is read-only.");
}

std::string PairText(const std::string& key, const std::string& value)
{
    return "[" + key + ", " + value + "]";
}

Tarnix::String* WrapPairsText(const std::string& pairs)
{
    Tarnix::String* text = Tarnix::String::New(("{" + pairs + "}").c_str());
    // A null result becomes a C++ exception here, so callers can use the returned string without a
    // test.
    if (!text)
        throw std::bad_alloc();
    return text;
}

Tarnix::Class* GetOrderedDictionaryDefinition()
{
    return s_OrderedDefinition;
}

Tarnix::Class* GetOrderedEnumeratorDefinition()
{
    return s_EnumeratorDefinition;
}

Tarnix::Class* GetKeyCollectionDefinition()
{
    return s_KeyCollectionDefinition;
}

Tarnix::Class* GetValueCollectionDefinition()
{
    return s_ValueCollectionDefinition;
}

Tarnix::Class* GetReadOnlyDictionaryDefinition()
{
    return s_ReadOnlyDefinition;
}
} // namespace KitsCommon

void RegisterCommonKitScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    using namespace KitsCommon;
    // Comes first because the three nested definitions take this one as their parent.
    s_OrderedDefinition = ClassFactory::CreateGenericDefinition(game, "", "OrderedDictionary`2", 2, TypeAttributes::Public);
    s_EnumeratorDefinition = Tarnix::ClassFactory::CreateNestedGenericDefinition(s_OrderedDefinition, "Enumerator", 2, TypeAttributes::NestedPrivate | TypeAttributes::Sealed);
    s_KeyCollectionDefinition = Tarnix::ClassFactory::CreateNestedGenericDefinition(s_OrderedDefinition, "KeyCollection", 2, TypeAttributes::NestedPublic | TypeAttributes::Sealed);
    s_ValueCollectionDefinition = Tarnix::ClassFactory::CreateNestedGenericDefinition(s_OrderedDefinition, "ValueCollection", 2, TypeAttributes::NestedPublic | TypeAttributes::Sealed);
    s_ReadOnlyDefinition = ClassFactory::CreateGenericDefinition(game, "", "ReadOnlyDictionary`2", 2, TypeAttributes::Public);
    // Called for its effect, the registration of the read-only dictionary's shared reference body.
    // It has to follow the definition above, which it reads through
    // GetReadOnlyDictionaryDefinition.
    ReadOnlyDictionary<Canon<0>*, Canon<1>*>::StaticClass();
}
