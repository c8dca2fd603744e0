#include "Platform/Foundation/URLSession/NSURLSessionDelegate.h"

void NSURLSessionDelegate::URLSessionDidBecomeInvalidWithError(NSURLSession*, NSError*)
{
}

void NSURLSessionDelegate::URLSessionTaskDidReceiveChallenge(NSURLSession*, NSURLSessionTask*, NSURLAuthenticationChallenge*,
                                                             NSURLSessionChallengeHandler completionHandler)
{
    completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nullptr);
}

void NSURLSessionDelegate::URLSessionTaskWillPerformHTTPRedirection(NSURLSession*, NSURLSessionTask*, NSHTTPURLResponse*, NSURLRequest* newRequest,
                                                                    NSURLSessionRedirectHandler completionHandler)
{
    completionHandler(newRequest);
}

void NSURLSessionDelegate::URLSessionTaskNeedNewBodyStream(NSURLSession*, NSURLSessionTask*, NSURLSessionBodyStreamHandler completionHandler)
{
    completionHandler(nullptr);
}

void NSURLSessionDelegate::URLSessionTaskDidSendBodyData(NSURLSession*, NSURLSessionTask*, int64_t, int64_t, int64_t)
{
}

void NSURLSessionDelegate::URLSessionTaskDidCompleteWithError(NSURLSession*, NSURLSessionTask*, NSError*)
{
}

void NSURLSessionDelegate::URLSessionDataTaskDidReceiveResponse(NSURLSession*, NSURLSessionDataTask*, NSURLResponse*,
                                                                NSURLSessionResponseHandler completionHandler)
{
    completionHandler(NSURLSessionResponseAllow);
}

void NSURLSessionDelegate::URLSessionDataTaskDidReceiveData(NSURLSession*, NSURLSessionDataTask*, NSData*)
{
}
