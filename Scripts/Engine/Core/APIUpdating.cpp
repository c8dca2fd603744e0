/*
 * Answers where a script type used to live, or what replaced it, from one attribute on the type
 * itself. Both queries follow the same path: clear the answers, resolve the class, let
 * SingleOwnAttribute pick the one matching attribute, then read its data. The moved-from query
 * hands out the attribute's stored strings, while the obsolete query parses the text after a
 * marker in the message and fills omitted parts from the type. RegisterAPIUpdating must have run
 * for script code to reach any of this by name.
 */
#include "Scripts/Engine/Core/APIUpdating.h"

#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <string_view>

namespace TrelmEngine
{
namespace APIUpdating
{
// A null part reads as "same as now", so the class and assembly names stay null and just the old
// namespace is kept. For "Ns" the namespace flag becomes true; for null it stays false, so a
// missing name does not count as a move.
void MovedFromAttribute::Ctor(Tarnix::String* sourceNamespace)
{
    // References held by a collected object go through Collector::Store rather than plain
    // assignment, so that the collector learns of the write; the bools below need no such care.
    Tarnix::Collector::Store(&m_ClassName, static_cast<Tarnix::String*>(nullptr));
    Tarnix::Collector::Store(&m_Namespace, sourceNamespace);
    Tarnix::Collector::Store(&m_AssemblyName, static_cast<Tarnix::String*>(nullptr));
    m_ClassHasChanged = false;
    m_NamespaceHasChanged = sourceNamespace != nullptr;
    m_AssemblyHasChanged = false;
    m_AutoUpdateAPI = true;
}
} // namespace APIUpdating

namespace APIUpdating
{
namespace
{
using Text = std::u16string_view;
constexpr Text kUpgradeMarker = u"(TrelmUpgradable) ->";

// The class's single own attribute of that class (or a subclass); null when it has none or several.
Tarnix::Object* SingleOwnAttribute(const Tarnix::Class* klass, const Tarnix::Class* attributeClass)
{
    // A class without attributes may give a null set, which the loop condition tests on each step,
    // so found stays -1 and the result is null.
    const Tarnix::AttributeSet* attributes = klass->GetAttributes();
    int32_t found = -1;
    for (int32_t i = 0; attributes != nullptr && i < attributes->GetCount(); ++i)
    {
        // HasParent lets a subclass of the wanted attribute count as a match too, so one of each
        // makes two and the lookup gives up.
        if (!attributes->GetAttributeClass(i)->HasParent(attributeClass))
            continue;
        // With two candidates there is no rule for choosing, so the answer is none rather than
        // whichever came first.
        if (found >= 0)
            return nullptr;
        found = i;
    }
    // Construct is given the class, not the index; that is unambiguous because exactly one entry
    // matched.
    return found >= 0 ? attributes->Construct(attributeClass) : nullptr;
}

// Raising with null produces the NullReferenceException that script callers expect for a null
// type; callers use the result without a check of their own.
const Tarnix::Class* ClassOrRaise(Tarnix::TypeObject* type)
{
    const Tarnix::Class* klass = Tarnix::GetClassFromTypeObject(type);
    if (klass == nullptr)
        Tarnix::Raise(nullptr);
    return klass;
}

// White space as the class library's Trim knows it.
bool IsWhiteSpace(char16_t c)
{
    return (c >= u'\t' && c <= u'\r') || c == u' ' || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Narrows the view from both ends without copying. Text that is all white space ends up empty,
// which the caller tests for.
Text Trimmed(Text text)
{
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The length is passed along because a view cut from the middle of a message has no terminator of
// its own.
Tarnix::String* NewString(Text text)
{
    return Tarnix::String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
}
} // namespace

bool APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType(Tarnix::TypeObject* sourceType, Tarnix::String*& assembly, Tarnix::String*& nsp, Tarnix::String*& klass)
{
    using APIUpdating::MovedFromAttribute;
    // Cleared before the type is resolved, so the caller sees nulls on a false return and also
    // when a null type raises.
    assembly = nullptr;
    nsp = nullptr;
    klass = nullptr;
    auto* moved = static_cast<MovedFromAttribute*>(SingleOwnAttribute(ClassOrRaise(sourceType), MovedFromAttribute::StaticClass()));
    if (moved == nullptr)
        return false;
    // The strings go out as stored, without looking at the HasChanged flags. After the namespace
    // constructor that means a null class, the old namespace and a null assembly, and the caller
    // must read null as unchanged.
    klass = moved->m_ClassName;
    nsp = moved->m_Namespace;
    assembly = moved->m_AssemblyName;
    return true;
}

// For "Use B instead (TrelmUpgradable) -> [Other] Ns.B" the trimmed destination is "[Other] Ns.B".
// The bracket closes at 6, so the assembly is the 5 characters from 1, "Other"; the rest trims to
// "Ns.B", whose last dot at 2 splits it into "Ns" and "B".
bool APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection(Tarnix::TypeObject* sourceType, Tarnix::String*& assemblyName, Tarnix::String*& nsp, Tarnix::String*& className)
{
    assemblyName = nullptr;
    nsp = nullptr;
    className = nullptr;
    const Tarnix::Class* type = ClassOrRaise(sourceType);
    auto* obsolete = static_cast<Tarnix::ObsoleteAttribute*>(SingleOwnAttribute(type, Tarnix::ObsoleteAttribute::StaticClass()));
    if (obsolete == nullptr || obsolete->m_Message == nullptr)
        return false;
    const Text message(obsolete->m_Message->GetChars(), static_cast<size_t>(obsolete->m_Message->GetLength()));
    const size_t marker = message.find(kUpgradeMarker);
    if (marker == Text::npos)
        return false;
    // The marker ends at the arrow, so any space after it is still part of the text and has to be
    // trimmed before the bracket test looks at the first character.
    Text destination = Trimmed(message.substr(marker + kUpgradeMarker.size()));
    if (destination.empty())
        return false;

    // Kept in a local until the last failing return is past, so that false leaves all three
    // answers null.
    Tarnix::String* assembly = nullptr;
    if (destination.front() == u'[')
    {
        const size_t close = destination.find(u']');
        if (close == Text::npos)
            return false;
        assembly = NewString(destination.substr(1, close - 1));
        destination = Trimmed(destination.substr(close + 1));
    }
    else
    {
        assembly = Tarnix::String::New(type->GetImage()->GetAssemblyName());
    }
    // The last dot is the split point because a namespace may hold dots itself: "A.Deep.C" gives
    // "A.Deep" and "C". With no dot the whole text is the class and the type's own namespace is
    // used.
    const size_t lastDot = destination.rfind(u'.');
    const Text namespacePart = lastDot == Text::npos ? Text() : destination.substr(0, lastDot);
    assemblyName = assembly;
    className = NewString(lastDot == Text::npos ? destination : destination.substr(lastDot + 1));
    nsp = namespacePart.empty() ? Tarnix::String::New(type->GetNamespace()) : NewString(namespacePart);
    return true;
}
} // namespace APIUpdating

void RegisterAPIUpdating(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using APIUpdating::MovedFromAttribute;
    using APIUpdating::APIUpdaterRuntimeHelpers;
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    // The two classes share a C++ namespace but not a script one: the attribute sits under
    // "Scripting", the helpers under "_Scripting". Lookups by name depend on that underscore.
    ClassBuilder<MovedFromAttribute>(core, "TrelmEngine.Scripting.APIUpdating", "MovedFromAttribute", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("m_ClassName", &MovedFromAttribute::m_ClassName, kPrivate)
        .Field("m_Namespace", &MovedFromAttribute::m_Namespace, kPrivate)
        .Field("m_AssemblyName", &MovedFromAttribute::m_AssemblyName, kPrivate)
        .Field("m_ClassHasChanged", &MovedFromAttribute::m_ClassHasChanged, kPrivate)
        .Field("m_NamespaceHasChanged", &MovedFromAttribute::m_NamespaceHasChanged, kPrivate)
        .Field("m_AssemblyHasChanged", &MovedFromAttribute::m_AssemblyHasChanged, kPrivate)
        .Field("m_AutoUpdateAPI", &MovedFromAttribute::m_AutoUpdateAPI, kPrivate)
        .Method(".ctor", &MovedFromAttribute::Ctor, kConstructor);
    // Out applies to the method added just before it. Position 0 is the type, so 1 to 3 are the
    // three answer strings.
    ClassBuilder<APIUpdaterRuntimeHelpers>(core, "TrelmEngine._Scripting.APIUpdating", "APIUpdaterRuntimeHelpers", kStaticClass)
        .Method("GetMovedFromAttributeDataForType", &APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType, kInternal)
        .Out(1).Out(2).Out(3)
        .Method("GetObsoleteTypeRedirection", &APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, kInternal)
        .Out(1).Out(2).Out(3);
}
} // namespace TrelmEngine
