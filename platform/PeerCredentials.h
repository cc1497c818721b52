#pragma once

namespace platform {

// Whether the process at the other end of the connected local socket `fd`
// runs as the same user as this one; false when that cannot be told.
bool PeerIsSameUser(int fd);

} // namespace platform
