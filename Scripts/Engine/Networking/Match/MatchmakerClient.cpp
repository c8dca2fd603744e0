/*
 * Sends matchmaking requests as web form posts and hands each JSON reply to the caller's callback.
 * The overloads with plain parameters build a request record and pass it to their record overload,
 * which calls Send with a Kind. Send checks, fills and posts the form, then starts a
 * MatchResponseRoutine; its second step parses the reply and calls OnResponse. Kind picks the
 * path, form fields, response class and callback type, so the switches over it must agree. A
 * successful create or join stores a token in MatchTokenRegistry, and later destroy, drop and flag
 * requests for that network id send it.
 */
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/JsonUtility.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Match/MatchTexts.h"
#include "Scripts/Engine/Networking/TransportApi/TransportRaises.h"
#include "Scripts/Engine/WebRequest/TrelmWebRequest.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace Match
{
namespace
{
namespace Texts = MatchTexts;
using TransportRaises::NewOf;
typedef MatchmakerClient::Kind Kind;

// Compared with Application::GetPlatform() in the parameter forms of CreateMatch and ListMatches.
// On a match they log an error and return null without invoking the callback. The message text has
// the same name inside Texts, so keep the qualifier when using it.
constexpr int32_t kRefusedPlatform = 17;

Tarnix::String* Text(const char* utf8)
{
    return Tarnix::String::New(utf8);
}

// Goes through c_str(), so the managed string ends at the first zero byte if the std::string holds
// one.
Tarnix::String* Text(const std::string& utf8)
{
    return Tarnix::String::New(utf8.c_str());
}

// Takes 64 bits so that network ids and the source id keep their full range. A uint32_t such as
// the match size also goes through here: 3000000000 stays "3000000000", where an int32_t would
// turn it negative.
Tarnix::String* Decimal(uint64_t value)
{
    return Text(std::to_string(value));
}

// The capitalised words are part of the form's wire format, so "true" or "1" would be a different
// value to the receiver.
Tarnix::String* Boolean(bool value)
{
    return Text(value ? "True" : "False");
}

// Fields take the empty text for a null one, as the form cannot hold a null value.
Tarnix::String* OrEmpty(Tarnix::String* text)
{
    return text != nullptr ? text : Text("");
}

// Gives a path relative to the client's base URI; Send joins the two. The switch has no default,
// which lets compilers that check enum switches warn when a new Kind lacks a case.
const char* PathOf(Kind kind)
{
    switch (kind)
    {
        case Kind::Create: return Texts::kCreatePath;
        case Kind::Join: return Texts::kJoinPath;
        case Kind::Destroy: return Texts::kDestroyPath;
        case Kind::Drop: return Texts::kDropPath;
        case Kind::List: return Texts::kListPath;
        case Kind::Flag: return Texts::kFlagPath;
    }
    // Reached only by a value outside the cases above.
    return "";
}

// Makes the empty reply object for a kind, either to be filled from JSON or to carry a failure.
// OnResponse casts the object back by the same kind with an unchecked static_cast, so a changed
// type here must be changed there too.
MatchResponse* NewResponse(Kind kind)
{
    switch (kind)
    {
        case Kind::Create: return NewOf<MatchCreateResponse>();
        case Kind::Join: return NewOf<MatchJoinResponse>();
        case Kind::Drop: return NewOf<ConnectionDropResponse>();
        case Kind::List:
        {
            MatchListResponse* response = NewOf<MatchListResponse>();
            // The list response declares its own Ctor, which is run by hand here before anything
            // fills the object.
            response->Ctor();
            return response;
        }
        // These two replies have no fields beyond success and extendedInfo, so they share the
        // basic class.
        case Kind::Destroy:
        case Kind::Flag: return NewOf<BasicMatchResponse>();
    }
    return NewOf<BasicMatchResponse>();
}

// The network id whose token the request carries (destroy, drop, flag); none for the others.
bool TokenNetworkOf(Kind kind, MatchRequest* request, NetworkId& network)
{
    switch (kind)
    {
        case Kind::Destroy: network = static_cast<MatchDestroyRequest*>(request)->m_NetworkId; return true;
        case Kind::Drop: network = static_cast<ConnectionDropRequest*>(request)->m_NetworkId; return true;
        case Kind::Flag: network = static_cast<MatchFlagRequest*>(request)->m_NetworkId; return true;
        // Leaves network untouched, so the caller must test the result before using it. Join ends
        // up here although it has a network id, because its token only arrives with the reply.
        default: return false;
    }
}

// Only create and join have a password; the others give null, which Send treats like an empty one
// when it decides whether credentials are present.
Tarnix::String* PasswordOf(Kind kind, MatchRequest* request)
{
    if (kind == Kind::Create)
        return static_cast<MatchCreateRequest*>(request)->m_Password;
    if (kind == Kind::Join)
        return static_cast<MatchJoinRequest*>(request)->m_Password;
    return nullptr;
}

// Adds the fields that belong to one kind, after Send has added the shared ones. The static_cast
// is unchecked: request must be the record class of that kind, which the typed public overloads
// guarantee. Null strings go through OrEmpty, 64-bit and unsigned numbers through Decimal, and
// int32_t values straight to the integer overload of AddField.
void AddKindFields(Kind kind, MatchRequest* request, WebForm* form)
{
    switch (kind)
    {
        case Kind::Create:
        {
            auto* create = static_cast<MatchCreateRequest*>(request);
            form->AddField(Text(Texts::kNameField), OrEmpty(create->m_Name));
            form->AddField(Text(Texts::kSizeField), Decimal(create->m_Size));
            form->AddField(Text(Texts::kAdvertiseField), Boolean(create->m_Advertise));
            form->AddField(Text(Texts::kPasswordField), OrEmpty(create->m_Password));
            form->AddField(Text(Texts::kPublicAddressField), OrEmpty(create->m_PublicAddress));
            form->AddField(Text(Texts::kPrivateAddressField), OrEmpty(create->m_PrivateAddress));
            form->AddField(Text(Texts::kScoreField), create->m_Score);
            break;
        }
        case Kind::Join:
        {
            auto* join = static_cast<MatchJoinRequest*>(request);
            form->AddField(Text(Texts::kNetworkField), Decimal(uint64_t(join->m_NetworkId)));
            form->AddField(Text(Texts::kPasswordField), OrEmpty(join->m_Password));
            form->AddField(Text(Texts::kPublicAddressField), OrEmpty(join->m_PublicAddress));
            form->AddField(Text(Texts::kPrivateAddressField), OrEmpty(join->m_PrivateAddress));
            form->AddField(Text(Texts::kScoreField), join->m_Score);
            break;
        }
        case Kind::Destroy:
            form->AddField(Text(Texts::kNetworkField), Decimal(uint64_t(static_cast<MatchDestroyRequest*>(request)->m_NetworkId)));
            break;
        case Kind::Drop:
        {
            auto* drop = static_cast<ConnectionDropRequest*>(request);
            form->AddField(Text(Texts::kNetworkField), Decimal(uint64_t(drop->m_NetworkId)));
            form->AddField(Text(Texts::kNodeField), Decimal(uint64_t(drop->m_NodeId)));
            break;
        }
        case Kind::List:
        {
            auto* list = static_cast<MatchListRequest*>(request);
            form->AddField(Text(Texts::kPageSizeField), list->m_PageSize);
            form->AddField(Text(Texts::kPageNumberField), list->m_PageNumber);
            form->AddField(Text(Texts::kNameFilterField), OrEmpty(list->m_NameFilter));
            form->AddField(Text(Texts::kFilterFlagField), Boolean(list->m_FilterFlag));
            form->AddField(Text(Texts::kScoreField), list->m_Score);
            break;
        }
        case Kind::Flag:
        {
            auto* flag = static_cast<MatchFlagRequest*>(request);
            form->AddField(Text(Texts::kNetworkField), Decimal(uint64_t(flag->m_NetworkId)));
            form->AddField(Text(Texts::kFlagField), Boolean(flag->m_Flag));
            break;
        }
    }
}

// Starts a record for the overloads with plain parameters. Of the shared fields only the domain is
// set, since it is the only one Send reads from the record.
template<class T>
T* RequestOf(int32_t domain)
{
    T* request = NewOf<T>();
    request->m_Domain = domain;
    return request;
}
} // namespace

// Gives a new client an absolute default address, so it can be used without a call to SetBaseUri.
void MatchmakerClient::Ctor()
{
    SetBaseUri(Tarnix::Uri::New(Texts::kDefaultBaseUri, Tarnix::UriKind::Absolute));
}

// Null is accepted here; the exception for it comes later, from Send. A change affects later sends
// only, as a request already posted has its full address.
void MatchmakerClient::SetBaseUri(Tarnix::Uri* value)
{
    Tarnix::Collector::StoreReference(&m_BaseUri, value);
}

// Builds the create record and passes it on. The three strings after advertise are all of one
// type, and so are score and domain, so swapped arguments compile without a warning; keep the
// order in step with the registration below.
Coroutine* MatchmakerClient::CreateMatch(Tarnix::String* name, uint32_t size, bool advertise, Tarnix::String* password,
                                         Tarnix::String* publicAddress, Tarnix::String* privateAddress, int32_t score,
                                         int32_t domain, JoinedMatchCallback* callback)
{
    if (Application::GetPlatform() == kRefusedPlatform)
    {
        Debug::LogError(Text(Texts::kRefusedPlatform));
        return nullptr;
    }
    auto* request = RequestOf<MatchCreateRequest>(domain);
    // References are stored through the collector while plain numbers are assigned directly; the
    // same split is kept wherever a managed field is written in this code.
    Tarnix::Collector::StoreReference(&request->m_Name, name);
    request->m_Size = size;
    request->m_Advertise = advertise;
    Tarnix::Collector::StoreReference(&request->m_Password, password);
    Tarnix::Collector::StoreReference(&request->m_PublicAddress, publicAddress);
    Tarnix::Collector::StoreReference(&request->m_PrivateAddress, privateAddress);
    request->m_Score = score;
    return CreateMatch(request, callback);
}

Coroutine* MatchmakerClient::CreateMatch(MatchCreateRequest* request, JoinedMatchCallback* callback)
{
    return Send(Kind::Create, request, callback);
}

// The password may be null or empty for a match without one. A non-empty password needs an https
// base URI, or Send refuses the call.
Coroutine* MatchmakerClient::JoinMatch(NetworkId netId, Tarnix::String* password, Tarnix::String* publicAddress,
                                       Tarnix::String* privateAddress, int32_t score, int32_t domain, JoinedMatchCallback* callback)
{
    auto* request = RequestOf<MatchJoinRequest>(domain);
    request->m_NetworkId = netId;
    Tarnix::Collector::StoreReference(&request->m_Password, password);
    Tarnix::Collector::StoreReference(&request->m_PublicAddress, publicAddress);
    Tarnix::Collector::StoreReference(&request->m_PrivateAddress, privateAddress);
    request->m_Score = score;
    return JoinMatch(request, callback);
}

Coroutine* MatchmakerClient::JoinMatch(MatchJoinRequest* request, JoinedMatchCallback* callback)
{
    return Send(Kind::Join, request, callback);
}

// Send looks up the token by this network id, so the caller does not pass one. For a match this
// process neither created nor joined, the registry supplies an all-zero token instead.
Coroutine* MatchmakerClient::DestroyMatch(NetworkId netId, int32_t domain, MatchResultCallback* callback)
{
    auto* request = RequestOf<MatchDestroyRequest>(domain);
    request->m_NetworkId = netId;
    return DestroyMatch(request, callback);
}

Coroutine* MatchmakerClient::DestroyMatch(MatchDestroyRequest* request, MatchResultCallback* callback)
{
    return Send(Kind::Destroy, request, callback);
}

// Both ids go into the form: the network selects the match and its token, the node selects the
// connection to drop.
Coroutine* MatchmakerClient::DropConnection(NetworkId netId, NodeId nodeId, int32_t domain, MatchResultCallback* callback)
{
    auto* request = RequestOf<ConnectionDropRequest>(domain);
    request->m_NetworkId = netId;
    request->m_NodeId = nodeId;
    return DropConnection(request, callback);
}

Coroutine* MatchmakerClient::DropConnection(ConnectionDropRequest* request, MatchResultCallback* callback)
{
    return Send(Kind::Drop, request, callback);
}

// The page number comes before the page size, although the form adds them the other way round.
// Both are int32_t, so a swap would go unnoticed by the compiler. They are sent as given, with no
// range check here.
Coroutine* MatchmakerClient::ListMatches(int32_t pageNumber, int32_t pageSize, Tarnix::String* nameFilter,
                                         bool filterFlag, int32_t score, int32_t domain, MatchListCallback* callback)
{
    if (Application::GetPlatform() == kRefusedPlatform)
    {
        Debug::LogError(Text(Texts::kRefusedPlatform));
        return nullptr;
    }
    auto* request = RequestOf<MatchListRequest>(domain);
    request->m_PageNumber = pageNumber;
    request->m_PageSize = pageSize;
    Tarnix::Collector::StoreReference(&request->m_NameFilter, nameFilter);
    request->m_FilterFlag = filterFlag;
    request->m_Score = score;
    return ListMatches(request, callback);
}

Coroutine* MatchmakerClient::ListMatches(MatchListRequest* request, MatchListCallback* callback)
{
    return Send(Kind::List, request, callback);
}

// Uses the stored token of the network id, as destroy and drop do; flag is sent as "True" or
// "False".
Coroutine* MatchmakerClient::SetMatchFlag(NetworkId networkId, bool flag, int32_t domain, MatchResultCallback* callback)
{
    auto* request = RequestOf<MatchFlagRequest>(domain);
    request->m_NetworkId = networkId;
    request->m_Flag = flag;
    return SetMatchFlag(request, callback);
}

Coroutine* MatchmakerClient::SetMatchFlag(MatchFlagRequest* request, MatchResultCallback* callback)
{
    return Send(Kind::Flag, request, callback);
}

// The one path by which requests leave the client. The callback arrives as a plain Object and is
// cast by kind in OnResponse without a check, so each caller must pair the kind with the right
// callback type. The request must not be null. A null return means that no request was posted, but
// the callback may already have run, as the https refusal below shows.
Coroutine* MatchmakerClient::Send(Kind kind, MatchRequest* request, Tarnix::Object* callback)
{
    // With no callback there is nobody to receive the result, so the call is logged and dropped.
    // This test comes before the base URI test, so a null callback returns null even when the URI
    // is null too.
    if (callback == nullptr)
    {
        Debug::Log(Text(Texts::kNullCallback));
        return nullptr;
    }
    if (m_BaseUri == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("BaseUri"));
    Tarnix::Uri* target = Tarnix::Uri::New(m_BaseUri, Tarnix::Uri::New(PathOf(kind), Tarnix::UriKind::Relative));
    const std::string uri = Tarnix::Utf8Of(target->GetAbsoluteUri());
    // The scheme is read from the base because the path is built as a relative URI and brings none
    // of its own.
    const bool secure = Tarnix::Utf8Of(m_BaseUri->GetScheme()) == "https";

    NetworkId tokenNetwork{};
    const bool carriesToken = TokenNetworkOf(kind, request, tokenNetwork);
    // Null for create, join and list. For the other kinds it is never null, because the registry
    // hands out a new token when none is stored, so the tests on token below separate kinds, not
    // known from unknown matches.
    AccessToken* token = carriesToken ? MatchTokenRegistry::GetAccessToken(tokenNetwork) : nullptr;
    Tarnix::String* password = PasswordOf(kind, request);
    // Credentials never travel in the clear: without https nothing is sent.
    if (!secure && ((password != nullptr && password->GetLength() > 0) || (token != nullptr && token->IsValid())))
    {
        // The refusal takes the same route as a failed reply. For example, a join with password
        // "abc" over http gets a MatchJoinResponse with success false, and its callback runs
        // before Send returns null. Callers must therefore be ready for the callback during the
        // call itself.
        MatchResponse* refused = NewResponse(kind);
        refused->SetFailure(Text(Texts::kCredentialsNeedHttps));
        OnResponse(kind, refused, callback);
        return nullptr;
    }
    // Logs the address alone; the password and token are in the form and stay out of this line. A
    // refused request never gets this far.
    Debug::Log(Text(std::string(Texts::kSending) + uri));

    WebForm* form = WebForm::New();
    // Read from the static variable, not the constant, so a value assigned at run time takes
    // effect on the next request. It starts as 3.
    form->AddField(Text(Texts::kVersionField), MatchRequest::s_ProtocolVersion);
    form->AddField(Text(Texts::kProjectField), OrEmpty(Application::GetCloudProjectId()));
    // The source id is a sign-extended 32-bit hash, so a negative one becomes a large unsigned
    // number: a hash of -2 is sent as 18446744073709551614.
    form->AddField(Text(Texts::kSourceField), Decimal(uint64_t(MatchTokenRegistry::GetSourceId())));
    // The token field is present for every kind. Kinds without a token send the number 0, and the
    // literal selects the integer overload of AddField.
    if (token != nullptr)
        form->AddField(Text(Texts::kTokenField), token->ToString());
    else
        form->AddField(Text(Texts::kTokenField), 0);
    form->AddField(Text(Texts::kDomainField), request->m_Domain);
    AddKindFields(kind, request, form);
    // The client header is added to the form's own headers, and the loop after Post copies that
    // same dictionary to the web request. Setting it after the loop would leave it out.
    Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>* headers = form->GetHeaders();
    headers->Set(Text(Texts::kClientHeaderName), Text(Texts::kClientHeaderValue));

    TrelmWebRequest* webRequest = TrelmWebRequest::Post(Text(uri), form);
    for (auto& entry : *headers)
        webRequest->SetRequestHeader(entry.m_Key, entry.m_Value);
    // The routine keeps references to the client, the web request and the callback, as it needs
    // all three once the reply is in. Nothing is sent until its first MoveNext.
    MatchResponseRoutine* routine = MatchResponseRoutine::New(this, webRequest, kind, callback);
    return StartCoroutine(routine->AsEnumerator());
}

namespace
{
// A create or join that succeeded keeps its token; the callback gets the match either way.
template<class Response>
void OnJoined(Response* response, JoinedMatchCallback* callback)
{
    // The token is stored before the callback runs, so a handler can at once destroy the match or
    // drop a connection with it. On failure nothing is stored, and an earlier token of that id
    // stays. AccessToken::New raises on null text, so a missing token string is replaced first.
    if (response->success)
        MatchTokenRegistry::SetAccessToken(NetworkId(response->networkId),
                                           AccessToken::New(response->accessTokenString != nullptr ? response->accessTokenString : Text("")));
    callback->Invoke(response->success, response->extendedInfo, JoinedMatch::Of(response));
}
} // namespace

// Turns a finished response into the call that its kind's callback expects. Both the reply routine
// and the https refusal in Send come through here, so success may be false and the kind's own
// fields may be unfilled. The casts rely on NewResponse for the response class and on the public
// overloads for the callback class.
void MatchmakerClient::OnResponse(Kind kind, MatchResponse* response, Tarnix::Object* callback)
{
    Tarnix::String* info = response->extendedInfo;
    switch (kind)
    {
        case Kind::Create: OnJoined(static_cast<MatchCreateResponse*>(response), static_cast<JoinedMatchCallback*>(callback)); break;
        case Kind::Join: OnJoined(static_cast<MatchJoinResponse*>(response), static_cast<JoinedMatchCallback*>(callback)); break;
        case Kind::List:
        {
            auto* list = static_cast<MatchListResponse*>(response);
            auto* listings = Tarnix::List<MatchListing*>::New();
            // The null test covers a response whose matches field is null; the callback then gets
            // an empty list, not a null one. It is repeated on each pass only because it sits in
            // the loop condition.
            for (int32_t i = 0; list->matches != nullptr && i < list->matches->Count(); ++i)
                listings->Add(MatchListing::Of((*list->matches)[i]));
            static_cast<MatchListCallback*>(callback)->Invoke(response->success, info, listings);
            break;
        }
        case Kind::Destroy:
        case Kind::Drop:
        case Kind::Flag: static_cast<MatchResultCallback*>(callback)->Invoke(response->success, info); break;
    }
}

// Makes a routine for one request. The kind is kept as an int32_t and turned back into a Kind in
// MoveNext, and the state must begin at kSending or the request would never be sent.
MatchResponseRoutine* MatchResponseRoutine::New(MatchmakerClient* client, TrelmWebRequest* request, MatchmakerClient::Kind kind, Tarnix::Object* callback)
{
    MatchResponseRoutine* routine = NewOf<MatchResponseRoutine>();
    Tarnix::Collector::StoreReference(&routine->m_Client, client);
    Tarnix::Collector::StoreReference(&routine->m_Request, request);
    Tarnix::Collector::StoreReference(&routine->m_Callback, callback);
    routine->m_Kind = int32_t(kind);
    routine->m_State = kSending;
    return routine;
}

// Runs in two steps. The first call sends the request and returns true with the send operation as
// the current value, for the coroutine to wait on. The second handles the reply and returns false.
// Further calls find kDone and return false without invoking the callback again.
bool MatchResponseRoutine::MoveNext()
{
    if (m_State == kSending)
    {
        m_State = kWaiting;
        Tarnix::Collector::StoreReference(&m_Current, m_Request->SendWebRequest());
        return true;
    }
    if (m_State != kWaiting)
        return false;
    // Set before the reply is handled, so an exception from parsing or from the callback leaves
    // the routine finished and a later call cannot deliver the reply twice.
    m_State = kDone;
    Tarnix::Collector::StoreReference(&m_Current, static_cast<Tarnix::Object*>(nullptr));
    const Kind kind = Kind(m_Kind);
    MatchResponse* response = NewResponse(kind);
    TrelmWebRequest* request = m_Request;
    // May be null, so both branches below test it before asking for text.
    DownloadHandler* download = request->GetDownloadHandler();
    if (!request->GetIsNetworkError() && !request->GetIsHttpError())
    {
        try
        {
            // Fills the existing object by field name, which is why NewResponse must already have
            // made the class that fits the kind.
            JsonUtility::FromJsonOverwrite(download != nullptr ? download->GetText() : nullptr, response);
        }
        catch (const Tarnix::ManagedException& raised)
        {
            // Only an ArgumentException is taken as a malformed reply and reported through the
            // callback; anything else is rethrown. SetFailure also resets success, which matters
            // if parsing had already set it to true before it stopped.
            Tarnix::ArgumentException* malformed = raised.As<Tarnix::ArgumentException>();
            if (malformed == nullptr)
                throw;
            response->SetFailure(InvariantText::Format(Texts::kMalformedReply, {malformed->GetMessage()}));
        }
    }
    else
    {
        // A transport error and an HTTP error status end the same way. The body goes into the
        // message next to the error, so the callback's text also carries what the server answered.
        Tarnix::String* error = request->GetError();
        Tarnix::String* body = download != nullptr ? download->GetText() : nullptr;
        response->SetFailure(InvariantText::Format(Texts::kRequestFailed, {OrEmpty(error), OrEmpty(body)}));
    }
    // Comes after the last read of the error and body text, and before the callback, so the web
    // request is released even if the handler raises.
    request->Dispose();
    // The handler may destroy the client; nothing of it is used after.
    if (m_Client != nullptr && m_Callback != nullptr)
        m_Client->OnResponse(kind, response, m_Callback);
    return false;
}

// A routine holds one web request that is sent once, so it cannot start over; each call to Send
// makes a new routine.
void MatchResponseRoutine::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), "The match request's routine cannot be reset");
}

// Describes both classes to the runtime under their managed names. Each public operation is
// registered twice under one name, so Member<> spells out the signature to pick the overload; a
// plain member pointer would be ambiguous. When a declaration's parameters change, its signature
// here must change too or the code no longer compiles.
void RegisterMatchmakerClient(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef MatchmakerClient C;
    typedef Tarnix::String S;
    const char* const kNamespace = "TrelmEngine.Networking.Match";
    ClassBuilder<C>(image, kNamespace, "MatchmakerClient", TypeAttributes::Public)
        .Field("m_BaseUri", &C::m_BaseUri, FieldAttributes::Private)
        .Method(".ctor", &C::Ctor, kConstructor)
        .Method("get_BaseUri", &C::GetBaseUri, kAccessor)
        .Method("set_BaseUri", &C::SetBaseUri, kAccessor)
        .Method("CreateMatch", Member<C, Coroutine*(S*, uint32_t, bool, S*, S*, S*, int32_t, int32_t, JoinedMatchCallback*)>(&C::CreateMatch))
        .Method("CreateMatch", Member<C, Coroutine*(MatchCreateRequest*, JoinedMatchCallback*)>(&C::CreateMatch))
        .Method("JoinMatch", Member<C, Coroutine*(NetworkId, S*, S*, S*, int32_t, int32_t, JoinedMatchCallback*)>(&C::JoinMatch))
        .Method("JoinMatch", Member<C, Coroutine*(MatchJoinRequest*, JoinedMatchCallback*)>(&C::JoinMatch))
        .Method("DestroyMatch", Member<C, Coroutine*(NetworkId, int32_t, MatchResultCallback*)>(&C::DestroyMatch))
        .Method("DestroyMatch", Member<C, Coroutine*(MatchDestroyRequest*, MatchResultCallback*)>(&C::DestroyMatch))
        .Method("DropConnection", Member<C, Coroutine*(NetworkId, NodeId, int32_t, MatchResultCallback*)>(&C::DropConnection))
        .Method("DropConnection", Member<C, Coroutine*(ConnectionDropRequest*, MatchResultCallback*)>(&C::DropConnection))
        .Method("ListMatches", Member<C, Coroutine*(int32_t, int32_t, S*, bool, int32_t, int32_t, MatchListCallback*)>(&C::ListMatches))
        .Method("ListMatches", Member<C, Coroutine*(MatchListRequest*, MatchListCallback*)>(&C::ListMatches))
        .Method("SetMatchFlag", Member<C, Coroutine*(NetworkId, bool, int32_t, MatchResultCallback*)>(&C::SetMatchFlag))
        .Method("SetMatchFlag", Member<C, Coroutine*(MatchFlagRequest*, MatchResultCallback*)>(&C::SetMatchFlag));
    // The routine is registered as sealed and not public, with each field listed by name next to
    // its member pointer. A field added to the class needs its own line here for the runtime to
    // know of it.
    typedef MatchResponseRoutine R;
    ClassBuilder<R>(image, kNamespace, "MatchResponseRoutine", TypeAttributes::Sealed)
        .Field("m_Client", &R::m_Client, FieldAttributes::Private)
        .Field("m_Request", &R::m_Request, FieldAttributes::Private)
        .Field("m_Callback", &R::m_Callback, FieldAttributes::Private)
        .Field("m_Current", &R::m_Current, FieldAttributes::Private)
        .Field("m_Kind", &R::m_Kind, FieldAttributes::Private)
        .Field("m_State", &R::m_State, FieldAttributes::Private)
        .Enumerator();
}
} // namespace Match
} // namespace Networking
} // namespace TrelmEngine
