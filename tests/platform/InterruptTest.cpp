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
    EXPECT_TRUE(platform::InterruptPending());
    EXPECT_TRUE(platform::TakeInterrupt());
    EXPECT_FALSE(platform::TakeInterrupt());
    EXPECT_FALSE(platform::InterruptPending());
    std::signal(SIGINT, SIG_DFL);
}

} // namespace
