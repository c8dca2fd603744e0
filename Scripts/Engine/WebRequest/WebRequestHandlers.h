#pragma once
// The handlers of TrelmEngine.Networking, in "TrelmEngine.TrelmWebRequestModule.dll": plain script
// classes whose one field is the native handler (zero once disposed). Disposal releases the
// native handler once; the finaliser does the same. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Encoding;
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
namespace Networking
{
// Asked about a server's certificate chain; this base accepts none.
class CertificateHandler : public Tarnix::Object
{
    TARNIX_CLASS(CertificateHandler, Tarnix::Object)
public:
    void Ctor() {}
    virtual void Dispose();
    virtual bool ValidateCertificate(Tarnix::ArrayOf<uint8_t>* certificateData);
    // The engine's entry: the virtual ValidateCertificate.
    bool ValidateCertificateNative(Tarnix::ArrayOf<uint8_t>* certificateData) { return ValidateCertificate(certificateData); }
    void Finalize() { Dispose(); }

    void* m_Ptr;
};

class DownloadHandler : public Tarnix::Object
{
    TARNIX_CLASS(DownloadHandler, Tarnix::Object)
public:
    virtual void Dispose();
    // Null in this base.
    virtual Tarnix::ArrayOf<uint8_t>* GetData() { return nullptr; }
    // GetData decoded with the charset of the response's content type (UTF-8 without one); "" for
    // no bytes.
    virtual Tarnix::String* GetText();
    Tarnix::ArrayOf<uint8_t>* GetDataProperty() { return GetData(); }
    Tarnix::String* GetTextProperty() { return GetText(); }
    Tarnix::String* GetContentType();
    // The response's charset (UTF-8 without one); a name the class library does not know logs one
    // warning and gives UTF-8.
    Tarnix::Encoding* GetTextEncoder();
    // A fresh copy of the native bytes (empty, not null, without data); NullReferenceException
    // for a disposed handler.
    static Tarnix::ArrayOf<uint8_t>* InternalGetByteArray(DownloadHandler* handler);
    void Finalize() { Dispose(); }

    void* m_Ptr;
};

// The body kept in native memory.
class DownloadHandlerBuffer : public DownloadHandler
{
    TARNIX_CLASS(DownloadHandlerBuffer, DownloadHandler)
public:
    void Ctor();
    static DownloadHandlerBuffer* New();
    Tarnix::ArrayOf<uint8_t>* GetData() override { return InternalGetByteArray(this); }
};

class UploadHandler : public Tarnix::Object
{
    TARNIX_CLASS(UploadHandler, Tarnix::Object)
public:
    virtual void Dispose();
    // Nothing in this base.
    virtual void SetContentType(Tarnix::String* value) { (void)value; }
    void SetContentTypeProperty(Tarnix::String* value) { SetContentType(value); }
    void Finalize() { Dispose(); }

    void* m_Ptr;
};

// A copy of the given bytes; null gives a handler without body, an empty array is refused.
class UploadHandlerRaw : public UploadHandler
{
    TARNIX_CLASS(UploadHandlerRaw, UploadHandler)
public:
    void Ctor(Tarnix::ArrayOf<uint8_t>* data);
    static UploadHandlerRaw* New(Tarnix::ArrayOf<uint8_t>* data);
    void SetContentType(Tarnix::String* value) override;
};

void RegisterWebRequestHandlers(Tarnix::Image* module);
} // namespace Networking
} // namespace TrelmEngine
