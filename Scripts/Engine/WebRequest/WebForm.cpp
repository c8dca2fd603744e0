/*
 * Collects name and value pairs for a script and turns them into a URL-encoded request body with
 * its content-type header. Two lists run in parallel: AddField appends a name as a string and its
 * value as already encoded bytes, and GetData joins the entries of equal index. Construction must
 * run first, because it creates both lists and fills the random boundary. GetData only reads the
 * lists, so a form can be read, extended and read again.
 */
#include "Scripts/Engine/WebRequest/WebForm.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/WebRequest/WebRequestTexts.h"
#include "Scripts/Engine/WebRequest/WebTranscoder.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace TrelmEngine
{
namespace
{
typedef WebForm::Bytes Bytes;
const int32_t kBoundaryLength = 40;

// A null text raises under the name the caller passes, so the exception reports the caller's
// parameter and not this helper's.
Bytes* Utf8BytesOf(Tarnix::String* text, const char* parameterName)
{
    if (text == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New(parameterName));
    const std::string utf8 = Tarnix::Utf8Of(text);
    Bytes* bytes = Bytes::New(int32_t(utf8.size()));
    if (bytes == nullptr)
        throw std::bad_alloc();
    std::memcpy(bytes->Data(), utf8.data(), utf8.size());
    return bytes;
}
} // namespace

void WebForm::Ctor()
{
    Tarnix::Collector::StoreReference(&m_PartData, Tarnix::List<Bytes*>::New());
    Tarnix::Collector::StoreReference(&m_PartNames, Tarnix::List<Tarnix::String*>::New());
    Bytes* boundary = Bytes::New(kBoundaryLength);
    // Checked before the first draw, so a failed allocation leaves the shared random generator
    // where it was.
    if (m_PartData == nullptr || m_PartNames == nullptr || boundary == nullptr)
        throw std::bad_alloc();
    for (int32_t i = 0; i < kBoundaryLength; ++i)
    {
        // Values 48 to 57 are already digits. 58 to 83 move up by 7 to A to Z, and 84 to 109 by 13
        // to a to z: 83 gives 90, 84 gives 97. The number of draws shows in the script's later
        // random values, so it must stay one per character.
        int32_t c = Random::RandomRangeInt(48, 110);
        if (c >= 58)
            c = c + 7 < 91 ? c + 7 : c + 13;
        (*boundary)[i] = uint8_t(c);
    }
    Tarnix::Collector::StoreReference(&m_Boundary, boundary);
}

WebForm* WebForm::New()
{
    WebForm* form = static_cast<WebForm*>(StaticClass()->NewObject());
    if (form == nullptr)
        throw std::bad_alloc();
    // The other methods use the lists without a null check, so the form must not be handed out
    // before this has run.
    form->Ctor();
    return form;
}

// This is not the encoding AddField falls back to: without an explicit encoding, values are
// written as UTF-8.
Tarnix::Encoding* WebForm::GetDefaultEncoding()
{
    return Tarnix::Encoding::GetASCII();
}

void WebForm::AddField(Tarnix::String* fieldName, Tarnix::String* value)
{
    AddField(fieldName, value, Tarnix::Encoding::GetUTF8());
}

void WebForm::AddField(Tarnix::String* fieldName, Tarnix::String* value, Tarnix::Encoding* encoding)
{
    // The value is tested first, so a call with both arguments null raises ArgumentNullException.
    if (value == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("value"));
    if (encoding == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // Encoding comes before either list grows, so an exception here cannot leave a name without
    // its value. The name is not checked; a null one is stored and raises only when GetData runs.
    Bytes* bytes = encoding->GetBytes(value);
    m_PartNames->Add(fieldName);
    m_PartData->Add(bytes);
}

void WebForm::AddField(Tarnix::String* fieldName, int32_t value)
{
    AddField(fieldName, Tarnix::String::New(std::to_string(value).c_str()));
}

Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>* WebForm::GetHeaders()
{
    auto* headers = Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>::New();
    if (headers == nullptr)
        throw std::bad_alloc();
    headers->Set(Tarnix::String::New(WebRequestTexts::kContentTypeHeader), Tarnix::String::New(WebRequestTexts::kUrlEncodedMediaType));
    return headers;
}

Bytes* WebForm::GetData()
{
    std::vector<uint8_t> stream;
    stream.reserve(1024);
    for (int32_t i = 0; i < m_PartData->Count(); ++i)
    {
        // Names are UTF-8 whatever encoding their value was added with, since only the value was
        // converted by AddField.
        Bytes* name = WebTranscoder::EncodeUrl(Utf8BytesOf((*m_PartNames)[i], "s"));
        Bytes* value = WebTranscoder::EncodeUrl((*m_PartData)[i]);
        // The separator goes before each pair but the first, so fields a=1 and a=2 give "a=1&a=2"
        // with no trailing '&'.
        if (i > 0)
            stream.push_back('&');
        stream.insert(stream.end(), name->begin(), name->end());
        stream.push_back('=');
        stream.insert(stream.end(), value->begin(), value->end());
    }
    Bytes* data = Bytes::New(int32_t(stream.size()));
    if (data == nullptr)
        throw std::bad_alloc();
    // With no fields the vector's data pointer may be null, so the copy is skipped and a
    // zero-length array is returned.
    if (!stream.empty())
        std::memcpy(data->Data(), stream.data(), stream.size());
    return data;
}

void RegisterWebForm(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef WebForm F;
    // AddField is overloaded, so each registration spells out the signature to select one; a new
    // overload needs its own line here.
    ClassBuilder<F>(module, "TrelmEngine", "WebForm", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("partData", &F::m_PartData, FieldAttributes::Private)
        .Field("partNames", &F::m_PartNames, FieldAttributes::Private)
        .Field("boundary", &F::m_Boundary, FieldAttributes::Private)
        .Method(".ctor", &F::Ctor, kConstructor)
        .Method("AddField", Member<F, void(String*, String*)>(&F::AddField))
        .Method("AddField", Member<F, void(String*, String*, Encoding*)>(&F::AddField))
        .Method("AddField", Member<F, void(String*, int32_t)>(&F::AddField))
        .Method("get_DefaultEncoding", &F::GetDefaultEncoding, kAccessor)
        .Method("get_headers", &F::GetHeaders, kAccessor)
        .Method("get_data", &F::GetData, kAccessor);
}
} // namespace TrelmEngine
