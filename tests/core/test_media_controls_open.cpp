// Entries the media controls are asked to open: which are taken, the track URL
// they are published under, and how an opened entry joins the list and the run.

#include "media_controls_fixture.h"

#include <QDir>
#include <QUrl>

#include <utility>

namespace {

using namespace MediaControlsTest;

TEST_F(Remote, LocalAudioFilesAndStreamUrlsCanBeOpened)
{
    const QString song = MakeFile(QStringLiteral("Night & Day #2.mp3"));
    const QString loud = MakeFile(QStringLiteral("LOUD.FLAC"));
    const QString list = MakeFile(QStringLiteral("mix.m3u"));
    const QString text = MakeFile(QStringLiteral("notes.txt"));
    const QString track = MakeFile(QStringLiteral("Track01.cda"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.mp3"));
    const auto uri = [](const QString &path) {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    };
    struct UriCase
    {
        QString uri;
        QString opens; // empty: refused
    };
    const UriCase cases[] = {
        {uri(song), song},
        {uri(loud), loud},
        {QStringLiteral("file://localhost") +
             QString::fromLatin1(QUrl::toPercentEncoding(song, "/")),
         song},
        {uri(dir.filePath(QStringLiteral("missing.mp3"))), {}},
        {uri(dir.filePath(QStringLiteral("folder.mp3"))), {}},
        {uri(list), {}},
        {uri(text), {}},
        {uri(track), {}},
        {QStringLiteral("file://elsewhere") +
             QString::fromLatin1(QUrl::toPercentEncoding(song, "/")),
         {}},
        {QStringLiteral("file:Night%20%26%20Day%20%232.mp3"), {}},
        {song, {}},
        {QString(), {}},
        // A stream is opened as given, whatever its path ends in.
        {QStringLiteral("https://example.org/song.mp3"),
         QStringLiteral("https://example.org/song.mp3")},
        {QStringLiteral("http://127.0.0.1:9/live?mount=a&b=%C3%A9"),
         QStringLiteral("http://127.0.0.1:9/live?mount=a&b=%C3%A9")},
        {QStringLiteral("HTTP://[::1]:8000"), QStringLiteral("HTTP://[::1]:8000")},
        {QStringLiteral("http://radio.example/a b.mp3"), {}}, // not valid as it stands
        {QStringLiteral("http://radio.example/%zz"), {}},
        {QStringLiteral("http:///song.mp3"), {}}, // no server
        {QStringLiteral("http://"), {}},
        {QStringLiteral("http:song.mp3"), {}},
        {QStringLiteral("ftp://example.org/song.mp3"), {}},
        {QStringLiteral("mms://example.org/live"), {}},
    };
    for (const UriCase &c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        QString reason;
        EXPECT_EQ(MediaControls::EntryToOpen(c.uri, &reason), c.opens);
        EXPECT_EQ(reason.isEmpty(), !c.opens.isEmpty()) << reason.toStdString();
    }

    // A URI longer than any playlist line is refused before it is parsed, in
    // a few words that do not repeat it; one of the longest is still taken.
    const QString prefix = QStringLiteral("http://radio.example/");
    const QString longest = prefix + QString(MediaControls::MaxUriLength - prefix.size(), u'a');
    EXPECT_EQ(MediaControls::EntryToOpen(longest, nullptr), longest);
    for (const QString &tooLong : {longest + u'a', uri(song) + QString(1 << 20, u'a')}) {
        QString reason;
        EXPECT_EQ(MediaControls::EntryToOpen(tooLong, &reason), QString());
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_LT(reason.size(), 80) << reason.toStdString();
    }
}

TEST_F(Remote, TheTrackUrlOfAStreamIsItsOwnAndOfAFileItsFileUrl)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("http://127.0.0.1:9/x.mp3"), QStringLiteral("http://127.0.0.1:9/x.mp3")},
        {QStringLiteral("https://radio.example:8000"),
         QStringLiteral("https://radio.example:8000")},
        {QStringLiteral("/music/Night & Day #2.mp3"),
         QStringLiteral("file:///music/Night%20&%20Day%20%232.mp3")},
        // Made on Windows, or relative: no file a client could open here.
        {QStringLiteral("C:\\Music\\Old Song.mp3"), QString()},
        {QStringLiteral("Music/a.mp3"), QString()},
        {QStringLiteral("mms://radio.example/live"), QString()},
    };
    for (const auto &[entry, url] : cases)
        EXPECT_EQ(MediaControls::TrackUrlOf(entry), url) << entry.toStdString();
}

TEST_F(Remote, AnOpenedFileIsAppendedAndPlaysAloneWhenIdle)
{
    Fill(Songs(2));
    Select({0});
    const QString song = MakeFile(QStringLiteral("new song.ogg"));

    controls->OpenEntry(song);
    EXPECT_EQ(Paths(), Songs(2) << song);
    EXPECT_EQ(DisplayNames().last(), QStringLiteral("new song.ogg"));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
    EXPECT_EQ(form->PlayQueue, QStringList{song});
    EXPECT_EQ(player.Started(), QStringList{song});
    EXPECT_EQ(Selection(), std::vector<int>{2});
    EXPECT_EQ(controls->Snapshot().PlaybackStatus, QStringLiteral("Playing"));

    // The run plays that file alone: at its end the run is over.
    player.FinishCurrent();
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_EQ(player.Started(), QStringList{song});

    // A later question from the user's own Play is still asked.
    Select({0});
    boxes.Answer(MsgResult::No);
    form->PlayMenu->Click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Buttons, MsgButtons::YesNo);
    EXPECT_EQ(form->PlayQueue, Paths());
}

// How the run plays a stream is the sequencer's affair; here the stream
// arrives as a local file does, and the run starts on it alone.
TEST_F(Remote, AStreamOpenedWhenIdleIsAppendedAndARunStartsOnItAlone)
{
    Fill(Songs(2));
    Select({0});
    const QString stream = QStringLiteral("http://127.0.0.1:9/live/radio.mp3");
    QStringList captions;
    QObject::connect(form->PlayMenu, &MenuItem::changed, form.get(),
                     [&] { captions << form->PlayMenu->Caption(); });

    controls->OpenEntry(stream);
    EXPECT_EQ(Paths(), Songs(2) << stream);
    EXPECT_EQ(DisplayNames().last(), QStringLiteral("radio.mp3"));
    EXPECT_EQ(Selection(), std::vector<int>{2});
    EXPECT_TRUE(captions.contains(QStringLiteral("&Stop"))) << captions.join(u'|').toStdString();
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
}

TEST_F(Remote, AFileOpenedDuringARunJoinsTheListAndTheRunGoesOn)
{
    Fill(Songs(2));
    form->PlayMenu->Click();
    const QString song = MakeFile(QStringLiteral("later.wav"));
    const QStringList queue = form->PlayQueue;

    controls->OpenEntry(song);
    EXPECT_EQ(Paths(), Songs(2) << song);
    EXPECT_EQ(form->PlayQueue, queue);
    EXPECT_EQ(player.CurrentFile(), QStringLiteral("/music/song1.mp3"));
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Playing);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
}

TEST_F(Remote, AFileThatCannotBeOpenedChangesNothing)
{
    Fill(Songs(2));
    // A playlist would be read into the list if it got as far as the form.
    const QString list = WritePlaylist(QStringLiteral("mix.ply"), "/music/other.mp3\r\n");
    for (const QString &path :
         {list, dir.filePath(QStringLiteral("gone.mp3")), MakeFile(QStringLiteral("notes.txt"))}) {
        SCOPED_TRACE(path.toStdString());
        controls->OpenEntry(path);
        EXPECT_EQ(Paths(), Songs(2));
        EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
        EXPECT_TRUE(player.Calls().isEmpty());
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
    }
}

} // namespace
