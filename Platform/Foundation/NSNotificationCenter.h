#pragma once
// Notifications: observers registered by name (and optionally sender) are called synchronously,
// on the posting thread, in the order they were added. An observer may add or remove observers
// (itself included) while a notification is delivered: removed ones are not called again, added
// ones wait for the next post. Any thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class NSObject;

struct NSNotification
{
    const char* name;
    NSObject* object;   // the sender, may be null
    NSObject* userInfo; // may be null
};

class NSNotificationCenter
{
public:
    typedef std::function<void(const NSNotification&)> Block;
    typedef uint64_t ObserverToken;

    static NSNotificationCenter& defaultCenter();

    // object null: every sender. The token removes the observer again.
    ObserverToken addObserverForName(const char* name, NSObject* object, Block block);
    // The same on behalf of observer, held weakly: every registration of observer ends when it
    // is freed (or with removeObserver(observer)), and no block of it is called after. The block
    // may call observer without retaining it.
    ObserverToken addObserver(NSObject* observer, Block block, const char* name, NSObject* object);
    void removeObserver(ObserverToken token);
    void removeObserver(NSObject* observer);
    void postNotificationName(const char* name, NSObject* object, NSObject* userInfo = nullptr);

private:
    struct Observer
    {
        ObserverToken token;
        NSObject* observer; // null for addObserverForName
        std::string name;
        NSObject* object;
        Block block;
    };

    bool IsRegistered(ObserverToken token);

    std::mutex m_Mutex;
    std::vector<Observer> m_Observers;
    ObserverToken m_NextToken = 1;
};
