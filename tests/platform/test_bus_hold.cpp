// BusHold: no bus message is lost or reordered between the phases where the
// main thread waits on the pipeline and those where messages go straight on.

#include "bus_hold.h"

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class BusHoldTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }

    // A message told apart by its sequence number.
    static GstMessage *Numbered(guint32 number)
    {
        GstMessage *message = gst_message_new_eos(nullptr);
        gst_message_set_seqnum(message, number);
        return message;
    }
    // Posts as the bus handler does: Take, then the handler's own unref.
    static void Post(BusHold &hold, guint32 number)
    {
        GstMessage *message = Numbered(number);
        hold.Take(message);
        gst_message_unref(message);
    }

    std::mutex seenMutex;
    std::vector<guint32> forwarded, handled;
    BusHold hold{[this](GstMessage *message) {
        const std::lock_guard lock(seenMutex);
        forwarded.push_back(gst_message_get_seqnum(message));
    }};
};

TEST_F(BusHoldTest, KeepsWhatComesDuringAHoldAndHandsItOnInOrder)
{
    Post(hold, 1);
    hold.Begin();
    EXPECT_EQ(hold.Pop(GST_MSECOND), nullptr) << "nothing kept yet";
    Post(hold, 2);
    Post(hold, 3);
    GstMessage *popped = hold.Pop(0);
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(gst_message_get_seqnum(popped), 2u);
    gst_message_unref(popped);

    Post(hold, 4);
    hold.End([&](GstMessage *message) {
        const guint32 number = gst_message_get_seqnum(message);
        handled.push_back(number);
        // One more arrives while the kept ones are handled: it is handled
        // after them rather than forwarded ahead of them.
        if (number == 4)
            Post(hold, 5);
    });
    Post(hold, 6);

    EXPECT_EQ(handled, (std::vector<guint32>{3, 4, 5}));
    EXPECT_EQ(forwarded, (std::vector<guint32>{1, 6}));
}

// A streaming thread posts while the main thread holds and releases again
// and again: every message is seen exactly once, in the order posted.
TEST_F(BusHoldTest, AMessagePostedAsAHoldEndsIsNeverLeftBehind)
{
    constexpr guint32 count = 20000;
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (guint32 number = 1; number <= count; ++number)
            Post(hold, number);
        done = true;
    });
    std::vector<guint32> seen;
    while (!done) {
        hold.Begin();
        std::this_thread::yield();
        hold.End([&](GstMessage *message) {
            const std::lock_guard lock(seenMutex);
            forwarded.push_back(gst_message_get_seqnum(message));
        });
    }
    poster.join();

    const std::lock_guard lock(seenMutex);
    ASSERT_EQ(forwarded.size(), count);
    for (guint32 number = 1; number <= count; ++number)
        ASSERT_EQ(forwarded[number - 1], number);
}

} // namespace
