#include "Player/Export/WebRequest/WebRequestExport.h"

#include "Modules/TrelmWebRequest/Public/CertificateHandler.h"
#include "Modules/TrelmWebRequest/Public/DownloadHandlerBuffer.h"
#include "Modules/TrelmWebRequest/Public/HTTPStatusString.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestAsyncOperation.h"
#include "Modules/TrelmWebRequest/Public/UploadHandlerRaw.h"
#include "Modules/TrelmWebRequest/TrelmWebRequestScriptingClasses.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

using Marshalling::ScriptingBool;

namespace WebRequestCalls
{
    TrelmWebRequest& RequestOf(ScriptingObjectPtr self)
    {
        return *static_cast<TrelmWebRequest*>(Marshalling::GetHandleBackedPtrOrRaise(self));
    }

    template<class Handler>
    Handler& HandlerOf(ScriptingObjectPtr self)
    {
        return *static_cast<Handler*>(Marshalling::GetHandleBackedPtrOrRaise(self));
    }

    ScriptingClassPtr ByteClass()
    {
        ScriptingManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? manager->GetCommonClasses().byteClass : nullptr;
    }

    void* Bind_TrelmWebRequest_Create()
    {
        return TrelmWebRequest::Create();
    }

    void Bind_TrelmWebRequest_Release(ScriptingObjectPtr self)
    {
        TrelmWebRequest::Release(&RequestOf(self));
    }

    // The twin takes over the operation's reference; its finaliser hands it back.
    ScriptingObjectPtr Bind_TrelmWebRequest_BeginWebRequest(ScriptingObjectPtr self)
    {
        TrelmWebRequest& request = RequestOf(self);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr twin = nullptr;
        {
            core::string message(kMemTempAlloc);
            TrelmWebRequestAsyncOperation* operation = request.BeginWebRequest(message);
            if (operation == nullptr)
            {
                if (!message.empty())
                    exception = Scripting::CreateInvalidOperationException("%s", message.c_str());
            }
            else
            {
                ScriptingClassPtr twinClass = TrelmWebRequestScriptingClasses::GetClass(TrelmWebRequestScriptingClasses::kTrelmWebRequestAsyncOperation);
                twin = twinClass != nullptr ? Scripting::InstantiateObject(twinClass) : nullptr;
                AsyncOperation* base = operation;
                if (twin == nullptr)
                    base->Release();
                else
                {
                    Marshalling::SetHandleBackedPtr(twin, base);
                    base->SetScriptingObject(twin);
                }
            }
        }
        if (exception != nullptr)
            Scripting::RaiseManagedException(exception);
        return twin;
    }

    void Bind_TrelmWebRequest_Abort(ScriptingObjectPtr self)
    {
        RequestOf(self).Abort();
    }

    int32_t Bind_TrelmWebRequest_SetMethod(ScriptingObjectPtr self, int32_t method)
    {
        return RequestOf(self).SetMethod(method);
    }

    int32_t Bind_TrelmWebRequest_SetCustomMethod(ScriptingObjectPtr self, ScriptingStringPtr method)
    {
        TrelmWebRequest& request = RequestOf(self);
        Marshalling::StringArgument text(method);
        return request.SetCustomMethod(text.ToCoreString().c_str());
    }

    int32_t Bind_TrelmWebRequest_GetError(ScriptingObjectPtr self)
    {
        return RequestOf(self).GetResult();
    }

    ScriptingStringPtr Bind_TrelmWebRequest_GetUrl(ScriptingObjectPtr self)
    {
        return Marshalling::StringResult(RequestOf(self).GetUrl());
    }

    int32_t Bind_TrelmWebRequest_SetUrl(ScriptingObjectPtr self, ScriptingStringPtr url)
    {
        TrelmWebRequest& request = RequestOf(self);
        Marshalling::StringArgument text(url);
        return request.SetUrl(text.ToCoreString().c_str());
    }

    int64_t Bind_TrelmWebRequest_get_responseCode(ScriptingObjectPtr self)
    {
        return RequestOf(self).GetResponseCode();
    }

    ScriptingBool Bind_TrelmWebRequest_get_isModifiable(ScriptingObjectPtr self)
    {
        return RequestOf(self).GetState() == kWebRequestCreated;
    }

    ScriptingBool Bind_TrelmWebRequest_get_isDone(ScriptingObjectPtr self)
    {
        return RequestOf(self).IsDone();
    }

    ScriptingBool Bind_TrelmWebRequest_get_isNetworkError(ScriptingObjectPtr self)
    {
        return RequestOf(self).GetState() == kWebRequestNetworkError;
    }

    ScriptingBool Bind_TrelmWebRequest_get_isHttpError(ScriptingObjectPtr self)
    {
        return RequestOf(self).GetState() == kWebRequestHttpError;
    }

    int32_t Bind_TrelmWebRequest_SetChunked(ScriptingObjectPtr self, ScriptingBool chunked)
    {
        return RequestOf(self).SetChunkedTransfer(Marshalling::BoolArgument(chunked));
    }

    int32_t Bind_TrelmWebRequest_InternalSetRequestHeader(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingStringPtr value)
    {
        TrelmWebRequest& request = RequestOf(self);
        Marshalling::StringArgument nameText(name);
        Marshalling::StringArgument valueText(value);
        return request.SetRequestHeader(nameText.ToCoreString().c_str(), valueText.ToCoreString().c_str());
    }

    int32_t Bind_TrelmWebRequest_SetUploadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
    {
        TrelmWebRequest& request = RequestOf(self);
        return request.SetUploadHandler(static_cast<UploadHandler*>(Marshalling::GetHandleBackedPtr(handler)));
    }

    int32_t Bind_TrelmWebRequest_SetDownloadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
    {
        TrelmWebRequest& request = RequestOf(self);
        return request.SetDownloadHandler(static_cast<DownloadHandler*>(Marshalling::GetHandleBackedPtr(handler)));
    }

    ScriptingStringPtr Bind_TrelmWebRequest_GetWebErrorString(int32_t code)
    {
        const char* text = GetWebErrorString(code);
        return text != nullptr ? Scripting::NewString(text) : nullptr;
    }

    ScriptingStringPtr Bind_TrelmWebRequest_GetHTTPStatusString(int64_t status)
    {
        return Scripting::NewString(GetHTTPStatusString(status));
    }

    void Bind_DownloadHandler_Release(ScriptingObjectPtr self)
    {
        HandlerOf<DownloadHandler>(self).Release();
    }

    ScriptingStringPtr Bind_DownloadHandler_GetContentType(ScriptingObjectPtr self)
    {
        return Marshalling::StringResult(HandlerOf<DownloadHandler>(self).GetContentType());
    }

    // A fresh copy of what arrived so far (also while the transfer runs).
    ScriptingArrayPtr Bind_DownloadHandler_InternalGetByteArray(ScriptingObjectPtr handlerObject)
    {
        DownloadHandler* handler = static_cast<DownloadHandler*>(Marshalling::GetHandleBackedPtr(handlerObject));
        if (handler == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateNullReferenceException("DownloadHandler has already been destroyed"));
        ScriptingClassPtr byteClass = ByteClass();
        if (byteClass == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentException("Cannot unmarshal. No scripting class type for element!"));
        const uint64_t size = handler->GetDataSize();
        if (size > uint64_t(INT32_MAX))
            Scripting::RaiseManagedException(
                Scripting::CreateInvalidOperationException("The download of %llu bytes is too large for a byte array", static_cast<unsigned long long>(size)));
        ScriptingArrayPtr array = Scripting::NewArray(byteClass, 1, int(size));
        if (array != nullptr && size != 0)
        {
            const uint64_t copied = handler->CopyData(static_cast<uint8_t*>(Scripting::GetArrayElementAddress(array, 0, 1)), size);
            if (copied < size)
                Scripting::SetArrayVisibleLength(array, int(copied));
        }
        return array;
    }

    void* Bind_DownloadHandlerBuffer_Create(ScriptingObjectPtr scriptObject)
    {
        return DownloadHandlerBuffer::Create(scriptObject);
    }

    void Bind_UploadHandler_Release(ScriptingObjectPtr self)
    {
        HandlerOf<UploadHandler>(self).Release();
    }

    void* Bind_UploadHandlerRaw_Create(ScriptingObjectPtr scriptObject, ScriptingArrayPtr data)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        Marshalling::BorrowBlittableArray(data, bytes);
        return UploadHandlerRaw::Create(scriptObject, bytes.data(), bytes.size());
    }

    void Bind_UploadHandlerRaw_InternalSetContentType(ScriptingObjectPtr self, ScriptingStringPtr contentType)
    {
        UploadHandler& handler = HandlerOf<UploadHandler>(self);
        Marshalling::StringArgument text(contentType);
        handler.SetContentType(text.ToCoreString().c_str(), text.ToCoreString().size());
    }

    void Bind_CertificateHandler_Release(ScriptingObjectPtr self)
    {
        HandlerOf<CertificateHandler>(self).Release();
    }

    const InternalCallBinding kWebRequestBindings[] = {
        {"TrelmEngine.Networking.TrelmWebRequest::Create()", BindingFunction(&Bind_TrelmWebRequest_Create)},
        {"TrelmEngine.Networking.TrelmWebRequest::Release()", BindingFunction(&Bind_TrelmWebRequest_Release)},
        {"TrelmEngine.Networking.TrelmWebRequest::BeginWebRequest()", BindingFunction(&Bind_TrelmWebRequest_BeginWebRequest)},
        {"TrelmEngine.Networking.TrelmWebRequest::Abort()", BindingFunction(&Bind_TrelmWebRequest_Abort)},
        {"TrelmEngine.Networking.TrelmWebRequest::SetMethod(TrelmEngine.Networking.TrelmWebRequest/TrelmWebRequestMethod)", BindingFunction(&Bind_TrelmWebRequest_SetMethod)},
        {"TrelmEngine.Networking.TrelmWebRequest::SetCustomMethod(System.String)", BindingFunction(&Bind_TrelmWebRequest_SetCustomMethod)},
        {"TrelmEngine.Networking.TrelmWebRequest::GetError()", BindingFunction(&Bind_TrelmWebRequest_GetError)},
        {"TrelmEngine.Networking.TrelmWebRequest::GetUrl()", BindingFunction(&Bind_TrelmWebRequest_GetUrl)},
        {"TrelmEngine.Networking.TrelmWebRequest::SetUrl(System.String)", BindingFunction(&Bind_TrelmWebRequest_SetUrl)},
        {"TrelmEngine.Networking.TrelmWebRequest::get_responseCode()", BindingFunction(&Bind_TrelmWebRequest_get_responseCode)},
        {"TrelmEngine.Networking.TrelmWebRequest::get_isModifiable()", BindingFunction(&Bind_TrelmWebRequest_get_isModifiable)},
        {"TrelmEngine.Networking.TrelmWebRequest::get_isDone()", BindingFunction(&Bind_TrelmWebRequest_get_isDone)},
        {"TrelmEngine.Networking.TrelmWebRequest::get_isNetworkError()", BindingFunction(&Bind_TrelmWebRequest_get_isNetworkError)},
        {"TrelmEngine.Networking.TrelmWebRequest::get_isHttpError()", BindingFunction(&Bind_TrelmWebRequest_get_isHttpError)},
        {"TrelmEngine.Networking.TrelmWebRequest::SetChunked(System.Boolean)", BindingFunction(&Bind_TrelmWebRequest_SetChunked)},
        {"TrelmEngine.Networking.TrelmWebRequest::InternalSetRequestHeader(System.String,System.String)", BindingFunction(&Bind_TrelmWebRequest_InternalSetRequestHeader)},
        {"TrelmEngine.Networking.TrelmWebRequest::SetUploadHandler(TrelmEngine.Networking.UploadHandler)", BindingFunction(&Bind_TrelmWebRequest_SetUploadHandler)},
        {"TrelmEngine.Networking.TrelmWebRequest::SetDownloadHandler(TrelmEngine.Networking.DownloadHandler)", BindingFunction(&Bind_TrelmWebRequest_SetDownloadHandler)},
        {"TrelmEngine.Networking.TrelmWebRequest::GetWebErrorString(TrelmEngine.Networking.TrelmWebRequest/TrelmWebRequestError)", BindingFunction(&Bind_TrelmWebRequest_GetWebErrorString)},
        {"TrelmEngine.Networking.TrelmWebRequest::GetHTTPStatusString(System.Int64)", BindingFunction(&Bind_TrelmWebRequest_GetHTTPStatusString)},
        {"TrelmEngine.Networking.DownloadHandler::Release()", BindingFunction(&Bind_DownloadHandler_Release)},
        {"TrelmEngine.Networking.DownloadHandler::GetContentType()", BindingFunction(&Bind_DownloadHandler_GetContentType)},
        {"TrelmEngine.Networking.DownloadHandler::InternalGetByteArray(TrelmEngine.Networking.DownloadHandler)", BindingFunction(&Bind_DownloadHandler_InternalGetByteArray)},
        {"TrelmEngine.Networking.DownloadHandlerBuffer::Create(TrelmEngine.Networking.DownloadHandlerBuffer)", BindingFunction(&Bind_DownloadHandlerBuffer_Create)},
        {"TrelmEngine.Networking.UploadHandler::Release()", BindingFunction(&Bind_UploadHandler_Release)},
        {"TrelmEngine.Networking.UploadHandlerRaw::Create(TrelmEngine.Networking.UploadHandlerRaw,System.Byte[])", BindingFunction(&Bind_UploadHandlerRaw_Create)},
        {"TrelmEngine.Networking.UploadHandlerRaw::InternalSetContentType(System.String)", BindingFunction(&Bind_UploadHandlerRaw_InternalSetContentType)},
        {"TrelmEngine.Networking.CertificateHandler::Release()", BindingFunction(&Bind_CertificateHandler_Release)},
    };

    const InternalCallBindingTable kWebRequestTable = {"Runtime/Export/WebRequest/WebRequestExport", kWebRequestBindings,
                                                       sizeof(kWebRequestBindings) / sizeof(kWebRequestBindings[0])};
}

const InternalCallBindingTable& GetWebRequestBindings()
{
    return WebRequestCalls::kWebRequestTable;
}
