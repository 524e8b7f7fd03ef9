#pragma once
// A channel on a scripted mouse in normal mode, already open; the fake clock records every wait.

#include <gtest/gtest.h>

#include "scripted_transport.h"
#include "vx7/base/clock.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/mouse_commands.h"

namespace vx7::test {

class OpenChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        transport.AddMouse(kProductIdNormal, 0x0109);
        ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    }

    ScriptedTransport transport;
    FakeClock clock;
    HidChannel channel{transport, clock};
};

}  // namespace vx7::test
