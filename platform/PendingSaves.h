#pragma once

// The files that a SaveQueue has not yet put in place, for the file-system
// edge.

#include <string>

namespace platform {
class SaveQueue;
}

namespace platform::pending {

// Marks the native path as saved by `queue`, or removes the mark.
void Add(const std::string& native, SaveQueue& queue);
void Remove(const std::string& native);
// Commits the queue that holds a save of the path, if any.
void CommitFor(const std::string& native);
// Commits every queue with pending saves.
void CommitAll();

} // namespace platform::pending
