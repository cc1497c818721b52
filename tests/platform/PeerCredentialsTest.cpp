/*
 * Checks that PeerIsSameUser accepts both ends of a local socket pair held by this user and
 * answers false for a pipe, an invalid descriptor and a connection from another user's process.
 * That last case needs root, because a forked child gives up its user before it connects to the
 * parent's socket.
 */
#include "platform/PeerCredentials.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

using platform::PeerIsSameUser;

TEST(PeerCredentialsTest, ALocalPeerOfThisUserIsKnownAndOtherDescriptorsAreNot) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(PeerIsSameUser(pair[0]));
    EXPECT_TRUE(PeerIsSameUser(pair[1]));
    ::close(pair[0]);
    ::close(pair[1]);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_FALSE(PeerIsSameUser(pipeEnds[0]));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_FALSE(PeerIsSameUser(-1));
}

// A process of another user connecting to our socket is not taken for us.
TEST(PeerCredentialsTest, APeerOfAnotherUserIsRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    ScratchFolder folder;
    // The child is another user by the time it connects, so both the folder and the socket file
    // have to be open to it.
    ASSERT_EQ(::chmod(folder.Native().c_str(), 0777), 0);
    const std::string path = folder.Native() + "/s";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    // Listening starts before the fork, so the child can connect at once and wait in the backlog
    // until the parent accepts.
    ASSERT_EQ(::listen(server, 1), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool connected =
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // The read blocks until the parent closes its end, which keeps the child alive while its
        // identity is checked.
        char byte = 0;
        if (connected)
            (void)::read(client, &byte, 1);
        ::_exit(connected ? 0 : 3);
    }
    const int accepted = ::accept(server, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(PeerIsSameUser(accepted));
    ::close(accepted);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(server);
}

} // namespace
