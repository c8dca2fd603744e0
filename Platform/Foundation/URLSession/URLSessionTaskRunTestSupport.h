#pragma once
// One test task from its start to its session's invalidation, recorded by the test delegate, on
// a delegate queue as wide as the platform glue's would be on a small machine (so one session's
// calls must keep their order by themselves).
#include "Platform/Foundation/URLSession/NSURLRequest.h"
#include "Platform/Foundation/URLSession/URLSessionDelegateTestSupport.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <string>
#include <vector>

class NSOperationQueue;
class NSURLSession;
class NSURLSessionTask;

NSOperationQueue* DelegateQueue();

struct TaskSpec
{
    std::string url;
    std::string method = "GET";
    NSHTTPHeaderFields headers = {};
    bool upload = false;
    double timeout = 10;
};

struct TaskRun
{
    URLSessionTestDelegate* delegate = nullptr;
    NSURLSession* session = nullptr;
    NSURLSessionTask* task = nullptr;
    bool sessionReleasedInside = false;

    TaskRun(const TaskSpec& spec, URLSessionTestDelegate::Options options);
    ~TaskRun();
    TaskRun(const TaskRun&) = delete;
    TaskRun& operator=(const TaskRun&) = delete;
    // Resumes, waits for the completion, invalidates and waits for the delegate's last call.
    void Finish();
};

// A scripted response with these body parts, edited by edit.
LoopbackResponse Respond(std::vector<std::string> parts, void (*edit)(LoopbackResponse&) = nullptr);
