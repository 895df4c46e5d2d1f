// A playbin started through ReadyDecodersBeforeTheSource reaches PAUSED even
// when its source gets the first stream out before the decoders' bin has
// begun to change state, as happens now and then on a busy machine. The
// order is forced: another thread holds the decoders' bin's state lock for a
// while, so the thread setting the pipeline's state waits there while the
// source, already started, runs ahead.

#include "gst_setup.h"
#include "test_media.h"

#include <QFile>
#include <QTemporaryDir>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr auto HoldTheDecoders = std::chrono::milliseconds(500);
constexpr GstClockTime PrerollLimit = 5 * GST_SECOND;
constexpr int PlayFlagAudio = 0x2;

// The playbin's decodebin3, or null.
GstElement *Decoders(GstElement *playbin)
{
    GstIterator *found =
        gst_bin_iterate_all_by_element_factory_name(GST_BIN(playbin), "decodebin3");
    GValue item = G_VALUE_INIT;
    GstElement *decoders = nullptr;
    if (found && gst_iterator_next(found, &item) == GST_ITERATOR_OK)
        decoders = GST_ELEMENT(g_value_dup_object(&item));
    g_value_unset(&item);
    if (found)
        gst_iterator_free(found);
    return decoders;
}

class PlaybinStart : public ::testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite()
    {
        QString reason;
        ASSERT_TRUE(InitGstreamer(&reason)) << reason.toStdString();
    }
};

TEST_P(PlaybinStart, ReachesPausedWhenTheSourceRunsAheadOfTheDecoders)
{
    QTemporaryDir folder;
    const TestMedia::Made tone =
        TestMedia::makeTone(folder.path(), QString::fromLatin1(GetParam()), 0.5);
    if (!tone.missingTool.isEmpty())
        GTEST_SKIP() << tone.missingTool.toStdString() << " is not installed";
    ASSERT_TRUE(tone.error.isEmpty()) << tone.error.toStdString();

    gchar *uri = gst_filename_to_uri(QFile::encodeName(tone.path).constData(), nullptr);
    ASSERT_NE(uri, nullptr);
    GstElement *playbin = gst_element_factory_make("playbin3", nullptr);
    ASSERT_NE(playbin, nullptr);
    gst_object_ref_sink(playbin);
    g_object_set(playbin, "uri", uri, "flags", PlayFlagAudio, "audio-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);

    ASSERT_TRUE(ReadyDecodersBeforeTheSource(playbin));
    GstElement *decoders = Decoders(playbin);
    ASSERT_NE(decoders, nullptr);
    std::promise<void> locked;
    std::thread holder([decoders, &locked] {
        g_rec_mutex_lock(GST_STATE_GET_LOCK(decoders));
        locked.set_value();
        std::this_thread::sleep_for(HoldTheDecoders);
        g_rec_mutex_unlock(GST_STATE_GET_LOCK(decoders));
    });
    locked.get_future().wait();
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    GstState state = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn result =
        gst_element_get_state(playbin, &state, nullptr, PrerollLimit);
    holder.join();
    GstBus *bus = gst_element_get_bus(playbin);
    GstMessage *error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    EXPECT_EQ(error, nullptr) << "the file failed instead";
    if (error)
        gst_message_unref(error);
    EXPECT_EQ(result, GST_STATE_CHANGE_SUCCESS) << "still not in PAUSED after 5 s";
    EXPECT_EQ(state, GST_STATE_PAUSED);

    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(decoders);
    gst_object_unref(playbin);
}

// Raw PCM and compressed streams take different ways into the decoders.
INSTANTIATE_TEST_SUITE_P(Types, PlaybinStart, ::testing::Values("wav", "mp3", "ogg"));

} // namespace
