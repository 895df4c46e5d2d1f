// Properties of playlists coming in: what is saved as M3U reads back the
// same, PLS entries come in the order of their numbers however they are
// written, and files dropped or handed over in any order, during a run or
// not, land in the order they came with both lists in step.

#include "desktop/window_hook.h"
#include "form_fixture.h"
#include "playlist/path_parser.h"
#include "playlist/playlist_formats.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Pieces of names as music collections have them.
const std::vector<QString> kPieces{u"a"_s, u"Song"_s, u" "_s,  u"Café"_s, u"日本"_s,
                                   u"😀"_s, u"%20"_s,  u"#1"_s, u"&"_s,    u"-"_s,
                                   u"."_s, u"\\"_s,   u"'"_s,  u"\""_s,   u"[x]"_s};

// An absolute path of one to four folders and a file.
rc::Gen<QString> AbsolutePath()
{
    return rc::gen::exec([] {
        const int folders = *rc::gen::inRange(1, 5);
        QString path;
        for (int i = 0; i < folders; ++i) {
            path += u'/';
            for (const QString &piece :
                 *rc::gen::container<std::vector<QString>>(rc::gen::elementOf(kPieces)))
                path += piece;
            path += u'x';
        }
        return path + u".flac"_s;
    });
}

QStringList Read(const QString &name, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList entries;
    PlaylistFormats::Read(buffer, u"/lists/"_s + name,
                          [&entries](QStringView entry) { entries << entry.toString(); });
    return entries;
}

std::string Text(const QStringList &entries)
{
    return entries.join(u'\n').toStdString();
}

} // namespace

RC_GTEST_PROP(PlaylistProperties, WhatIsSavedAsM3uReadsBackTheSame, ())
{
    const auto paths = *rc::gen::container<std::vector<QString>>(AbsolutePath());
    const QStringList entries(paths.begin(), paths.end());
    const auto at = [&entries](qsizetype i) { return entries.at(i); };
    for (const QString &name : {u"list.m3u8"_s, u"list.m3u"_s}) {
        const QByteArray bytes = PlaylistFormats::Encode(name, entries.size(), at);
        RC_ASSERT(Text(Read(name, bytes)) == Text(entries));
    }
}

RC_GTEST_PROP(PlaylistProperties, PlsEntriesComeInTheOrderOfTheirNumbers, ())
{
    const auto paths = *rc::gen::container<std::vector<QString>>(AbsolutePath());
    // Distinct numbers with gaps, written in any order among other keys.
    std::vector<int> numbers;
    for (int i = 0; i < int(paths.size()); ++i)
        numbers.push_back(i * 3 + *rc::gen::inRange(1, 4));
    const auto keys =
        *rc::gen::container<std::vector<int>>(paths.size(), rc::gen::arbitrary<int>());
    std::vector<size_t> order(paths.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });

    QByteArray bytes = "[playlist]\r\n";
    for (const size_t i : order) {
        const QByteArray n = QByteArray::number(numbers[i]);
        bytes += "File" + n + '=' + paths[i].toUtf8() + "\r\nTitle" + n + "=t\r\n";
    }
    bytes += "NumberOfEntries=" + QByteArray::number(qsizetype(paths.size())) + "\r\nVersion=2\n";
    RC_ASSERT(Text(Read(u"list.pls"_s, bytes)) == Text(QStringList(paths.begin(), paths.end())));
}

namespace {

// What can happen to the playlist, in any order.
enum class Event
{
    Drop,     // a few of the files below, in any order
    Hand,     // one of them handed over by a later start
    Play,     // Play/Stop
    ItemEnds, // the playing item ends
};

class IncomingFiles : public FormFixture
{
protected:
    void SetUp() override
    {
        Load();
        const auto add = [this](const QString &name, const QByteArray &bytes,
                                const QStringList &entries) {
            const QString path = WritePlaylist(name, bytes);
            files.push_back({path, entries.isEmpty() ? QStringList{path} : entries});
        };
        add(u"a.flac"_s, {}, {});
        add(u"b.MP3"_s, {}, {});
        add(u"c.opus"_s, {}, {});
        add(u"mix.m3u"_s, "#EXTM3U\n#EXTINF:1,x\n/m/x.mp3\nrel/y.ogg\n",
            {u"/m/x.mp3"_s, dir.filePath(u"rel/y.ogg"_s)});
        add(u"radio.pls"_s, "[playlist]\nFile2=/m/p2.wv\nFile1=/m/p1.m4a\n",
            {u"/m/p1.m4a"_s, u"/m/p2.wv"_s});
        add(u"own.ply"_s, "/m/own.wav\r\n", {u"/m/own.wav"_s});
        MakeFile(u"folder/e.wav"_s);
        MakeFile(u"folder/d.aac"_s);
        MakeFile(u"folder/notes.txt"_s);
        const QString folder = dir.filePath(u"folder"_s);
        folders.push_back({folder, {folder + u"/d.aac"_s, folder + u"/e.wav"_s}});
    }

    struct Incoming
    {
        QString path;
        QStringList entries; // what it adds, dropped or handed over
    };
    std::vector<Incoming> files;
    std::vector<Incoming> folders; // what dropping it adds
};

} // namespace

RC_GTEST_FIXTURE_PROP(IncomingFiles, FilesLandInTheOrderTheyCameWithTheListsInStep, ())
{
    // A score of events and a handful of files a drop are plenty to meet
    // every order of them; more only makes each case slower.
    const auto events = *rc::gen::container<std::vector<Event>>(
        *rc::gen::inRange<size_t>(0, 25),
        rc::gen::element(Event::Drop, Event::Hand, Event::Play, Event::ItemEnds));
    QStringList expected;
    std::vector<Incoming> droppable = files;
    droppable.insert(droppable.end(), folders.begin(), folders.end());

    for (const Event event : events) {
        const QStringList queueBefore = form->PlayQueue;
        switch (event) {
        case Event::Drop: {
            const auto picks = *rc::gen::container<std::vector<size_t>>(
                *rc::gen::inRange<size_t>(0, 7), rc::gen::inRange<size_t>(0, droppable.size()));
            Subclassbas2::WindowMessage drop;
            drop.Message = Subclassbas2::WindowMessage::DropFiles;
            for (const size_t pick : picks) {
                drop.Files << droppable[pick].path;
                expected << droppable[pick].entries;
            }
            RC_ASSERT(Subclassbas2::MainWndProc(*form, drop));
            break;
        }
        case Event::Hand: {
            const Incoming &file = files[*rc::gen::inRange<size_t>(0, files.size())];
            form->LinkExecute(u'"' + file.path + u'"');
            expected << file.entries;
            break;
        }
        case Event::Play:
            // Play (or Stop); an empty list would only say so.
            if (form->List2->ListCount() > 0 || !form->PlayQueue.isEmpty())
                form->PlayMenu->Click();
            break;
        case Event::ItemEnds:
            player.FinishCurrent();
            break;
        }
        // Both lists hold what came, in order and in step; a run in
        // progress keeps playing its own queue.
        RC_ASSERT(Text(Paths()) == Text(expected));
        QStringList names;
        for (const QString &path : expected)
            names << ParsePathParts_::DisplayName(path);
        RC_ASSERT(Text(DisplayNames()) == Text(names));
        if (event == Event::Drop || event == Event::Hand)
            RC_ASSERT(Text(form->PlayQueue) == Text(queueBefore));
    }
    RC_ASSERT(boxes.Shown().empty());
}
