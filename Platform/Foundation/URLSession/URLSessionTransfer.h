#pragma once
// What a task's connection thread does: for each transmission (the request, then each redirect
// the delegate lets it follow) the request is checked and written, the body pulled from the
// delegate's stream, the response read and handed to the delegate, asking it where the session
// must wait (response, redirect, server trust, body stream). Ends with the task's code.
class NSURLRequest;
class NSURLSession;
class NSURLSessionTask;
class URLSessionConnection;
struct HttpUrl;

class URLSessionTransfer
{
public:
    URLSessionTransfer(NSURLSessionTask* task, NSURLSession* session) : m_Task(task), m_Session(session) {}
    // 0 or a code of the URL-loading domain.
    long Run();

private:
    enum class Outcome
    {
        Done,
        Redirect, // follow m_Next
    };
    long Transmit(const NSURLRequest* request, Outcome& outcome);
    long SendBody(URLSessionConnection& connection, bool chunked, int64_t length);
    long ReadResponse(URLSessionConnection& connection, const NSURLRequest* request, Outcome& outcome);
    long CheckServerTrust(URLSessionConnection& connection, const HttpUrl& url);
    // Posts the question the call asks, then waits for its answer; false once cancelled.
    template<typename Ask> bool AskDelegate(Ask ask, long& value, class NSObject*& object);

    NSURLSessionTask* m_Task;
    NSURLSession* m_Session;
    NSURLRequest* m_Next = nullptr; // the redirect to follow, retained
    class NSInputStream* m_Body = nullptr;
};
