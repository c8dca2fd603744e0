#include "Platform/Foundation/URLSession/NSURLError.h"

#include "Platform/Foundation/NSError.h"

std::string NSURLErrorDescription(long code)
{
    switch (code)
    {
        case NSURLErrorCancelled: return "cancelled";
        case NSURLErrorBadURL: return "bad URL";
        case NSURLErrorTimedOut: return "The request timed out.";
        case NSURLErrorUnsupportedURL: return "unsupported URL";
        case NSURLErrorCannotFindHost: return "A server with the specified hostname could not be found.";
        case NSURLErrorCannotConnectToHost: return "Could not connect to the server.";
        case NSURLErrorNetworkConnectionLost: return "The network connection was lost.";
        case NSURLErrorHTTPTooManyRedirects: return "too many HTTP redirects";
        case NSURLErrorBadServerResponse: return "The server returned a bad response.";
        case NSURLErrorCannotDecodeContentData: return "cannot decode content data";
        case NSURLErrorRequestBodyStreamExhausted: return "The request body stream was exhausted.";
        case NSURLErrorSecureConnectionFailed: return "An SSL error has occurred and a secure connection to the server cannot be made.";
        case NSURLErrorServerCertificateUntrusted: return "The certificate for this server is invalid.";
        default: return "unknown error";
    }
}

NSError* NSURLErrorMake(long code)
{
    return new NSError(NSURLErrorDomain, code, NSURLErrorDescription(code));
}
