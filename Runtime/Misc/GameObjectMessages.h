#pragma once
// Application-wide messages. Main thread.

class MessageIdentifier;

// Sends the message with data to all components of every game object active in the hierarchy.
// Each is looked up again before its turn: receivers may destroy game objects.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, void* data);
