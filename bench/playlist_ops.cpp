// Times the playlist's editing commands at 10,000 and 100,000 entries and
// prints how each grows. Run: build/bench/playlist_ops [runs]
//
// Each figure is the median of several runs on a fresh form, so the list's
// state is the same for every run.

#include "app/frm_main.h"
#include "desktop/window_hook.h"
#include "playlist/clistbox.h"
#include "services/event_pump.h"
#include "services/message_boxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

class SilentBoxes : public MessageBoxes
{
public:
    MsgResult Show(const MessageBoxRequest &) override { return MsgResult::Ok; }
};

class NoPump : public EventPump
{
public:
    void ProcessPending() override {}
    void Wait(int) override {}
};

struct Fixture
{
    SilentBoxes boxes;
    NoPump pump;
    std::unique_ptr<frmMain> form;
};

QString WritePlaylist(const QTemporaryDir &dir, int entries)
{
    const QString path = dir.filePath(QStringLiteral("list%1.ply").arg(entries));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    QByteArray bytes;
    for (int i = 0; i < entries; ++i)
        bytes += "/home/user/Music/Some Artist/Some Album/" + QByteArray::number(i) +
                 " - A Song Title.mp3\r\n";
    file.write(bytes);
    return path;
}

std::unique_ptr<Fixture> LoadedForm(const QString &playlist)
{
    auto fixture = std::make_unique<Fixture>();
    FormServices services;
    services.Boxes = &fixture->boxes;
    services.Pump = &fixture->pump;
    fixture->form = std::make_unique<frmMain>(services);
    fixture->form->Form_Load(playlist);
    return fixture;
}

void SelectEveryOther(frmMain &form)
{
    for (int i = 0; i < form.List1->ListCount(); i += 2)
        form.List1->SetSelectedRange(i, i, true);
}

using Clock = std::chrono::steady_clock;

// Median milliseconds of `runs` runs of `measured`, each after `prepare`.
double Median(int runs, const std::function<std::unique_ptr<Fixture>()> &prepare,
              const std::function<void(frmMain &)> &measured)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        auto fixture = prepare();
        const auto start = Clock::now();
        measured(*fixture->form);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const int sizes[] = {10000, 100000};
    QString playlists[2];
    for (int i = 0; i < 2; ++i)
        playlists[i] = WritePlaylist(dir, sizes[i]);

    struct Operation
    {
        const char *name;
        std::function<void(frmMain &)> prepare;
        std::function<void(frmMain &)> measured;
    };
    const Operation operations[] = {
        {"Open (append)", nullptr, nullptr},
        {"Remove, half selected", SelectEveryOther, [](frmMain &f) { f.RemoveMenu_Click(); }},
        {"Deselect All, half selected", SelectEveryOther,
         [](frmMain &f) { f.DeselectMenu_Click(); }},
        {"Move Up, middle entry",
         [](frmMain &f) { f.List1->SetSelected(f.List1->ListCount() / 2, true); },
         [](frmMain &f) { f.MoveUpMenu_Click(); }},
        {"Move Down, last entry",
         [](frmMain &f) { f.List1->SetSelected(f.List1->ListCount() - 1, true); },
         [](frmMain &f) { f.MoveDownMenu_Click(); }},
        {"Remove Invalid Filename(s)", nullptr, [](frmMain &f) { f.mnuRemoveDeadFiles_Click(); }},
    };

    std::printf("%-30s %12s %12s %8s\n", "operation (median ms)", "10,000", "100,000", "growth");
    for (const Operation &op : operations) {
        double ms[2];
        for (int i = 0; i < 2; ++i) {
            const QString playlist = playlists[i];
            if (!op.measured) {
                // Reading the file into an empty, loaded form.
                ms[i] = Median(
                    runs, [] { return LoadedForm(QString()); },
                    [playlist](frmMain &f) { f.ListReader().ReadFileToList(*f.List2, playlist); });
                continue;
            }
            ms[i] = Median(
                runs,
                [&op, playlist] {
                    auto fixture = LoadedForm(playlist);
                    if (op.prepare)
                        op.prepare(*fixture->form);
                    return fixture;
                },
                op.measured);
        }
        std::printf("%-30s %12.3f %12.3f %7.1fx\n", op.name, ms[0], ms[1],
                    ms[0] > 0 ? ms[1] / ms[0] : 0.0);
    }
    // Dropping a folder: listing, sorting and adding its files.
    double dropMs[2];
    const int folderSizes[] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        const QString folder = dir.filePath(QStringLiteral("drop%1").arg(folderSizes[i]));
        QDir().mkpath(folder);
        for (int n = 0; n < folderSizes[i]; ++n) {
            QFile file(folder + QStringLiteral("/%1 - Track.mp3").arg(n, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                break;
        }
        dropMs[i] = Median(
            runs, [] { return LoadedForm(QString()); },
            [folder](frmMain &f) {
                Subclassbas2::WindowMessage drop;
                drop.Message = Subclassbas2::WindowMessage::DropFiles;
                drop.Files = {folder};
                Subclassbas2::MainWndProc(f, drop);
            });
    }
    std::printf("%-30s %12.3f %12.3f %7.1fx  (folders of 1,000 and 10,000 files)\n",
                "Drop a folder", dropMs[0], dropMs[1], dropMs[0] > 0 ? dropMs[1] / dropMs[0] : 0.0);
    std::printf("(linear growth is about 10x; runs per figure: %d)\n", runs);
    return 0;
}
