#pragma once
// Where a script type went when stored data still names its old place: the moved-from attribute a
// moved type carries, and the engine's two by-name queries that read it, or the redirection an
// obsolete attribute's message carries after "(TrelmUpgradable) ->" ("[Assembly] Namespace.Class",
// each part but the class optional).
#include "Platform/Tarnix/Corlib.h"

namespace Tarnix
{
class Image;
class String;
class TypeObject;
} // namespace Tarnix

namespace TrelmEngine
{
namespace APIUpdating
{
class MovedFromAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(MovedFromAttribute, Tarnix::Attribute)
public:
    // Only the namespace moved; the class and the assembly stay.
    void Ctor(Tarnix::String* sourceNamespace);
    Tarnix::String* m_ClassName;
    Tarnix::String* m_Namespace;
    Tarnix::String* m_AssemblyName;
    bool m_ClassHasChanged;
    bool m_NamespaceHasChanged;
    bool m_AssemblyHasChanged;
    bool m_AutoUpdateAPI;
};
} // namespace APIUpdating

namespace APIUpdating
{
// Each query clears its three answers first; false when the type has no single usable attribute
// of its own. A null type raises NullReferenceException.
class APIUpdaterRuntimeHelpers : public Tarnix::Object
{
    TARNIX_CLASS(APIUpdaterRuntimeHelpers, Tarnix::Object)
public:
    static bool GetMovedFromAttributeDataForType(Tarnix::TypeObject* sourceType, Tarnix::String*& assembly, Tarnix::String*& nsp, Tarnix::String*& klass);
    static bool GetObsoleteTypeRedirection(Tarnix::TypeObject* sourceType, Tarnix::String*& assemblyName, Tarnix::String*& nsp, Tarnix::String*& className);
};
} // namespace APIUpdating

void RegisterAPIUpdating(Tarnix::Image* coreModule);
} // namespace TrelmEngine
