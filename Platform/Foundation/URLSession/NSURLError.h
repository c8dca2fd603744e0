#pragma once
// The URL-loading domain's error codes the session's transport gives, and its errors.
#include <string>

class NSError;

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";

// The codes (NSURLErrorCode).
inline constexpr long NSURLErrorCancelled = -999;
inline constexpr long NSURLErrorBadURL = -1000;
inline constexpr long NSURLErrorTimedOut = -1001;
inline constexpr long NSURLErrorUnsupportedURL = -1002;
inline constexpr long NSURLErrorCannotFindHost = -1003;
inline constexpr long NSURLErrorCannotConnectToHost = -1004;
inline constexpr long NSURLErrorNetworkConnectionLost = -1005;
inline constexpr long NSURLErrorHTTPTooManyRedirects = -1007;
inline constexpr long NSURLErrorBadServerResponse = -1011;
inline constexpr long NSURLErrorCannotDecodeContentData = -1016;
inline constexpr long NSURLErrorRequestBodyStreamExhausted = -1021;
inline constexpr long NSURLErrorSecureConnectionFailed = -1200;
inline constexpr long NSURLErrorServerCertificateUntrusted = -1202;

// A new error of the domain (the caller releases it) with the code's description.
NSError* NSURLErrorMake(long code);
// "cancelled", "The request timed out.", ... ; "unknown error" for others.
std::string NSURLErrorDescription(long code);
