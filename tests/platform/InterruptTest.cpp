/*
 * Raises real signals in the test process and checks that they are recorded as pending until
 * taken. Asking leaves the record alone, while taking clears it but keeps the signal's number. The
 * record belongs to the whole process, so the tests empty it before raising and restore the
 * default handling at the end.
 */
#include "platform/Interrupt.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(InterruptTest, ASigintIsRecordedUntilTaken) {
    platform::InstallInterruptHandler();
    platform::TakeInterrupt();
    EXPECT_FALSE(platform::InterruptPending());
    std::raise(SIGINT);
    EXPECT_TRUE(platform::InterruptPending());
    // Asked twice on purpose: a look must not use up the interrupt.
    EXPECT_TRUE(platform::InterruptPending());
    EXPECT_TRUE(platform::TakeInterrupt());
    EXPECT_FALSE(platform::TakeInterrupt());
    EXPECT_FALSE(platform::InterruptPending());
    std::signal(SIGINT, SIG_DFL);
}

TEST(InterruptTest, SigtermAndSighupAreRecordedAsSigintIsWithTheirNumber) {
    platform::InstallInterruptHandler();
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        platform::TakeInterrupt();
        std::raise(signal);
        EXPECT_TRUE(platform::InterruptPending()) << signal;
        EXPECT_EQ(platform::InterruptSignal(), signal);
        EXPECT_TRUE(platform::TakeInterrupt()) << signal;
        // The number stays for the exit code.
        EXPECT_EQ(platform::InterruptSignal(), signal);
    }
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
}

} // namespace
