// Times the playlist's commands at 10,000, 100,000 and 1,000,000 entries,
// prints how each grows and whether it keeps its budget at 100,000 entries.
// Run: build-release/bench/playlist_ops [runs [entries]]   (bench/run runs it)
// `entries` (default 100,000) is the middle size, the others a tenth and ten
// times it; the budgets stay those for 100,000 entries.
//
// Linear work still grows well over tenfold from 10,000 entries, whose lists
// fit in the processor's caches, to 100,000, whose lists mostly do not. So
// the verdict on growth comes from 100,000 to 1,000,000 entries; the growth
// from 10,000 is printed beside it.
//
// Each figure is the median of several runs on a fresh form, so the list's
// state is the same for every run; the exit status is 0 only when every
// command keeps its budget and grows no faster than linearly.

#include "app/frm_main.h"
#include "desktop/window_hook.h"
#include "playlist/clistbox.h"
#include "services/dialog_backend.h"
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
#include <optional>
#include <string>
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

// Save's file dialog: always answers with the same file.
class SaveAs : public DialogBackend
{
public:
    QString Path;
    std::optional<QStringList> ChooseFilesToOpen(const FileDialogRequest &) override
    {
        return std::nullopt;
    }
    std::optional<QString> ChooseFileToSave(const FileDialogRequest &) override { return Path; }
    std::optional<RgbColor> ChooseColor(const ColorDialogRequest &) override
    {
        return std::nullopt;
    }
    std::optional<FontChoice> ChooseFont(const FontChoice &) override { return std::nullopt; }
    std::optional<PrintChoice> ChoosePrinter(const PrintDialogRequest &) override
    {
        return std::nullopt;
    }
};

struct Fixture
{
    SilentBoxes boxes;
    NoPump pump;
    SaveAs dialogs;
    std::unique_ptr<frmMain> form;
};

// Where Save writes; set once in main().
QString g_savePath;

QString WritePlaylist(const QTemporaryDir &dir, int entries)
{
    QString path = dir.filePath(QStringLiteral("list%1.ply").arg(entries));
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
    fixture->dialogs.Path = g_savePath;
    services.Dialogs = &fixture->dialogs;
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

struct Timing
{
    double median = 0;
    double min = 0;
    double max = 0;
};

// Milliseconds of `runs` runs of `measured`, each after `prepare`.
Timing Measure(int runs, const std::function<std::unique_ptr<Fixture>()> &prepare,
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
    return {times[times.size() / 2], times.front(), times.back()};
}

// Ten times the entries should take about ten times as long. Work that grows
// with the square of the entries takes about a hundred times as long; a sort
// (n log n) about 12 times; a step out of a cache level (this machine's
// 4 MiB second-level cache holds some lists of 100,000 entries but none of
// 1,000,000) adds up to half as much again to work that is a pass over
// memory. Above this the command is reported as growing faster than linearly.
constexpr double kLinearGrowthLimit = 20.0;

// Growth from the fastest run at one size to the fastest at the next: on a
// shared machine other work only ever adds time.
double Growth(const Timing &smaller, const Timing &larger)
{
    return smaller.min > 0 ? larger.min / smaller.min : 0.0;
}

// Prints one row for the three sizes; false when the command misses its
// budget at the middle size or grows too fast from there to the largest.
bool Report(const char *name, const Timing (&t)[3], double budgetMs)
{
    const double growth = Growth(t[1], t[2]);
    const bool inBudget = t[1].median <= budgetMs;
    const bool linear = growth <= kLinearGrowthLimit;
    const char *verdict = inBudget && linear ? "yes"
                          : !inBudget        ? "NO: over budget"
                                             : "NO: faster than linear";
    const auto spread = [](const Timing &timing) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", timing.median, timing.min, timing.max);
        return std::string(text);
    };
    std::printf("%-44s %-22s %-24s %-26s %6.1fx %6.1fx  <= %4.0f ms  %s\n", name,
                spread(t[0]).c_str(), spread(t[1]).c_str(), spread(t[2]).c_str(),
                Growth(t[0], t[1]), growth, budgetMs, verdict);
    return inBudget && linear;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    g_savePath = dir.filePath(QStringLiteral("saved.ply"));
    const int large = argc > 2 ? std::max(10, atoi(argv[2])) : 100000;
    const int sizes[] = {large / 10, large, large * 10};
    // The largest lists take a second or so to set up for every run.
    const int runsAt[] = {runs, runs, std::max(3, runs / 3)};
    QString playlists[3];
    for (int i = 0; i < 3; ++i)
        playlists[i] = WritePlaylist(dir, sizes[i]);

    struct Operation
    {
        const char *name;
        double budgetMs;
        std::function<void(frmMain &)> prepare;
        std::function<void(frmMain &)> measured;
    };
    const Operation operations[] = {
        {"Open (append)", 150, nullptr, nullptr},
        {"Save", 100, nullptr, [](frmMain &f) { f.SaveMenu_Click(); }},
        {"Remove, half selected", 100, SelectEveryOther, [](frmMain &f) { f.RemoveMenu_Click(); }},
        {"Deselect All, half selected", 20, SelectEveryOther,
         [](frmMain &f) { f.DeselectMenu_Click(); }},
        {"Move Up, middle entry", 5,
         [](frmMain &f) { f.List1->SetSelected(f.List1->ListCount() / 2, true); },
         [](frmMain &f) { f.MoveUpMenu_Click(); }},
        {"Move Down, last entry", 5,
         [](frmMain &f) { f.List1->SetSelected(f.List1->ListCount() - 1, true); },
         [](frmMain &f) { f.MoveDownMenu_Click(); }},
        {"Remove Invalid Filename(s)", 1000, nullptr,
         [](frmMain &f) { f.mnuRemoveDeadFiles_Click(); }},
    };

    std::printf("Playlist commands: median (min-max) ms of %d runs, each on a fresh list\n", runs);
    std::printf("%-44s %-22d %-24d %-26d %7s %7s  %-10s %s\n", "command / entries", sizes[0],
                sizes[1], sizes[2], "growth", "growth", "budget", "met");
    bool allMet = true;
    for (const Operation &op : operations) {
        Timing timings[3];
        for (int i = 0; i < 3; ++i) {
            const QString playlist = playlists[i];
            if (!op.measured) {
                // Reading the file into an empty, loaded form.
                timings[i] = Measure(
                    runsAt[i], [] { return LoadedForm(QString()); },
                    [playlist](frmMain &f) { f.ListReader().ReadFileToList(*f.List2, playlist); });
                continue;
            }
            timings[i] = Measure(
                runsAt[i],
                [&op, playlist] {
                    auto fixture = LoadedForm(playlist);
                    if (op.prepare)
                        op.prepare(*fixture->form);
                    return fixture;
                },
                op.measured);
        }
        allMet = Report(op.name, timings, op.budgetMs) && allMet;
    }
    // Dropping a folder: listing, sorting and adding its files.
    Timing drops[3];
    const int folderSizes[] = {large / 100, large / 10, large};
    for (int i = 0; i < 3; ++i) {
        const QString folder = dir.filePath(QStringLiteral("drop%1").arg(folderSizes[i]));
        QDir().mkpath(folder);
        for (int n = 0; n < folderSizes[i]; ++n) {
            QFile file(folder + QStringLiteral("/%1 - Track.mp3").arg(n, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                break;
        }
        drops[i] = Measure(
            runsAt[i], [] { return LoadedForm(QString()); },
            [folder](frmMain &f) {
                Subclassbas2::WindowMessage drop;
                drop.Message = Subclassbas2::WindowMessage::DropFiles;
                drop.Files = {folder};
                Subclassbas2::MainWndProc(f, drop);
            });
    }
    const QByteArray dropName = QStringLiteral("Drop a folder (%1 / %2 / %3 files)")
                                    .arg(folderSizes[0])
                                    .arg(folderSizes[1])
                                    .arg(folderSizes[2])
                                    .toUtf8();
    allMet = Report(dropName.constData(), drops, 300) && allMet;
    std::printf("(growth: fastest run at one size over the fastest at the size before it; linear "
                "is about 10x. The verdict takes the second, %d to %d entries, less bound to the "
                "processor's caches; over %.0fx counts as faster than linear. Budgets are for %d "
                "entries.)\n",
                sizes[1], sizes[2], kLinearGrowthLimit, sizes[1]);
    return allMet ? 0 : 1;
}
