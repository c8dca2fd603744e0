/*
 * Sets up a session with a recording delegate and one task, and takes them through a whole run.
 * The constructor only prepares; Finish starts the task and returns once the session has reported
 * itself invalid, and the destructor then drops the run's references. Tests read the delegate's
 * records between those two.
 */
#include "Platform/Foundation/URLSession/URLSessionTaskRunTestSupport.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/URLSession/NSURLSession.h"
#include "Platform/Foundation/URLSession/NSURLSessionConfiguration.h"
#include "Platform/Foundation/URLSession/NSURLSessionTask.h"

#include <gtest/gtest.h>

NSOperationQueue* DelegateQueue()
{
    // One queue serves all runs and is never freed.
    static NSOperationQueue* const s_Queue = [] {
        auto* queue = new NSOperationQueue();
        queue->setName("test delegates");
        queue->setMaxConcurrentOperationCount(4);
        return queue;
    }();
    return s_Queue;
}

TaskRun::TaskRun(const TaskSpec& spec, URLSessionTestDelegate::Options options)
{
    delegate = new URLSessionTestDelegate(std::move(options));
    NSURLSessionConfiguration* configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
    configuration->setTimeoutIntervalForRequest(spec.timeout);
    session = NSURLSession::sessionWithConfiguration(configuration, delegate, DelegateQueue());
    configuration->release();
    auto* request = new NSMutableURLRequest();
    NSURL* url = NSURL::URLWithString(spec.url);
    request->setURL(url);
    // Text that does not parse gives a null URL, which is set on the request as it is.
    if (url != nullptr)
        url->release();
    request->setHTTPMethod(spec.method);
    request->setCachePolicy(NSURLRequestReloadIgnoringLocalCacheData);
    for (const auto& [name, value] : spec.headers)
        request->setValueForHTTPHeaderField(value.c_str(), name);
    // The streamed upload has no body yet: the delegate supplies it when asked for a stream.
    task = spec.upload ? static_cast<NSURLSessionTask*>(session->uploadTaskWithStreamedRequest(request))
                       : static_cast<NSURLSessionTask*>(session->dataTaskWithRequest(request));
    request->release();
}

void TaskRun::Finish()
{
    task->resume();
    // EXPECT lets the run go on after a missed completion, so the session is still invalidated.
    EXPECT_TRUE(delegate->WaitFor("complete"));
    // Set when the test's action has already released the session, which must not be used or
    // released again.
    if (!sessionReleasedInside)
    {
        session->invalidateAndCancel();
        session->release();
    }
    EXPECT_TRUE(delegate->WaitFor("invalid"));
}

TaskRun::~TaskRun()
{
    task->release();
    delegate->release();
}

LoopbackResponse Respond(std::vector<std::string> parts, void (*edit)(LoopbackResponse&))
{
    LoopbackResponse response;
    response.bodyParts = std::move(parts);
    if (edit != nullptr)
        edit(response);
    return response;
}
