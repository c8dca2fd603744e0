#pragma once
// TrelmEngine.WebForm, in "TrelmEngine.TrelmWebRequestModule.dll": name/value text fields for a
// POST body, always URL-encoded (application/x-www-form-urlencoded). Fields keep the order of
// the calls; a repeated name adds another field. Each construction draws 40 values from the
// engine's shared random generator for the boundary. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Encoding;
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
template<class K, class V> class Dictionary;
}

namespace TrelmEngine
{
class WebForm : public Tarnix::Object
{
    TARNIX_CLASS(WebForm, Tarnix::Object)
public:
    typedef Tarnix::ArrayOf<uint8_t> Bytes;
    void Ctor();
    static WebForm* New();
    // US-ASCII (code page 20127), which writes the separators.
    static Tarnix::Encoding* GetDefaultEncoding();
    // The value as UTF-8. A null value raises ArgumentNullException and adds nothing.
    void AddField(Tarnix::String* fieldName, Tarnix::String* value);
    // The value in the encoding. A null value raises ArgumentNullException, a null encoding
    // NullReferenceException; neither adds anything.
    void AddField(Tarnix::String* fieldName, Tarnix::String* value, Tarnix::Encoding* encoding);
    // The value's decimal text.
    void AddField(Tarnix::String* fieldName, int32_t value);
    // A new dictionary with the one content-type entry.
    Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>* GetHeaders();
    // A new array each read: "name=value" pairs joined by '&', both URL-encoded. A null name
    // raises ArgumentNullException.
    Bytes* GetData();

    Tarnix::List<Bytes*>* m_PartData;
    Tarnix::List<Tarnix::String*>* m_PartNames;
    Bytes* m_Boundary;
};

void RegisterWebForm(Tarnix::Image* module);
} // namespace TrelmEngine
