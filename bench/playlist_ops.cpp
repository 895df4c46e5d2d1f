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
//
// Opening is timed for the player's own .ply file and for the same entries
// as other players write them, M3U8 and XSPF; those two are held to a
// multiple of the .ply time rather than to a budget of their own. The three
// files must read back as the same list, or the run stops with status 2.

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
#include <QTextStream>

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

// The formats "Open (append)" is timed for; the first is the reference.
enum PlaylistFormat
{
    Ply,
    M3u8,
    Xspf,
    FormatCount
};
constexpr const char *kExtensions[FormatCount] = {"ply", "m3u8", "xspf"};

// The entry at index, the same in every format: an absolute path of plain
// ASCII with spaces, as a music library's usually are.
QByteArray EntryPath(int index)
{
    return "/home/user/Music/Some Artist/Some Album/" + QByteArray::number(index) +
           " - A Song Title.mp3";
}

QByteArray EntryTitle(int index)
{
    return "A Song Title " + QByteArray::number(index);
}

// A length in seconds between two and seven minutes.
int EntrySeconds(int index)
{
    return 120 + index * 37 % 300;
}

QByteArray PlaylistBytes(PlaylistFormat format, int entries)
{
    QByteArray bytes;
    switch (format) {
    case Ply:
        // The player's own: one path a line, CR LF.
        for (int i = 0; i < entries; ++i)
            bytes += EntryPath(i) + "\r\n";
        break;
    case M3u8:
        // As other players write extended M3U: an #EXTINF line with the length
        // and "Artist - Title" before each path, LF, UTF-8.
        bytes += "#EXTM3U\n";
        for (int i = 0; i < entries; ++i) {
            bytes += "#EXTINF:" + QByteArray::number(EntrySeconds(i)) + ",Some Artist - " +
                     EntryTitle(i) + "\n" + EntryPath(i) + "\n";
        }
        break;
    case Xspf:
        // As other players write XSPF: each track a file URI (the path's
        // bytes percent-encoded, '/' kept), its title and its length in
        // milliseconds, indented.
        bytes += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
                 "  <trackList>\n";
        for (int i = 0; i < entries; ++i) {
            bytes += "    <track>\n"
                     "      <location>file://" +
                     EntryPath(i).toPercentEncoding("/") +
                     "</location>\n"
                     "      <title>" +
                     EntryTitle(i) +
                     "</title>\n"
                     "      <duration>" +
                     QByteArray::number(EntrySeconds(i) * 1000) +
                     "</duration>\n"
                     "    </track>\n";
        }
        bytes += "  </trackList>\n"
                 "</playlist>\n";
        break;
    case FormatCount:
        break;
    }
    return bytes;
}

QString WritePlaylist(const QTemporaryDir &dir, PlaylistFormat format, int entries)
{
    QString path = dir.filePath(
        QStringLiteral("list%1.%2").arg(entries).arg(QLatin1String(kExtensions[format])));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    file.write(PlaylistBytes(format, entries));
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

Timing Summarize(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// Milliseconds of one run of `measured` on the fixture.
double TimeOnce(Fixture &fixture, const std::function<void(frmMain &)> &measured)
{
    const auto start = Clock::now();
    measured(*fixture.form);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds of `runs` runs of `measured`, each after `prepare`.
Timing Measure(int runs, const std::function<std::unique_ptr<Fixture>()> &prepare,
               const std::function<void(frmMain &)> &measured)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        auto fixture = prepare();
        times.push_back(TimeOnce(*fixture, measured));
    }
    return Summarize(std::move(times));
}

// "Open (append)": reading the file into an empty, loaded form.
void OpenAppend(frmMain &form, const QString &playlist)
{
    form.ListReader().ReadFileToList(*form.List2, playlist);
}

// Times opening each format's file, the formats taking turns run by run so
// that a spell of load elsewhere on the machine falls on all of them alike.
void MeasureOpens(int runs, const QString (&playlists)[FormatCount], Timing (&timings)[FormatCount])
{
    std::vector<double> times[FormatCount];
    for (int run = 0; run < runs; ++run) {
        for (int format = 0; format < FormatCount; ++format) {
            auto fixture = LoadedForm(QString());
            const QString &playlist = playlists[format];
            times[format].push_back(
                TimeOnce(*fixture, [&playlist](frmMain &f) { OpenAppend(f, playlist); }));
        }
    }
    for (int format = 0; format < FormatCount; ++format)
        timings[format] = Summarize(std::move(times[format]));
}

// The entries each format's file gives List2, read untimed; empty when they
// all give the same `entries` entries, otherwise what differs.
QString DifferenceInOpens(const QString (&playlists)[FormatCount], int entries)
{
    QStringList read[FormatCount];
    for (int format = 0; format < FormatCount; ++format) {
        auto fixture = LoadedForm(QString());
        OpenAppend(*fixture->form, playlists[format]);
        read[format] = fixture->form->List2->Items();
    }
    QString difference;
    QTextStream out(&difference);
    for (int format = 0; format < FormatCount; ++format) {
        const QStringList &entriesRead = read[format];
        if (entriesRead.size() != entries) {
            out << playlists[format] << " gives " << entriesRead.size() << " entries, not "
                << entries << ". ";
        }
        if (format == Ply)
            continue;
        const qsizetype common = std::min(entriesRead.size(), read[Ply].size());
        for (qsizetype i = 0; i < common; ++i) {
            if (entriesRead[i] != read[Ply][i]) {
                out << playlists[format] << " gives entry " << i << " as \"" << entriesRead[i]
                    << "\", the .ply file as \"" << read[Ply][i] << "\". ";
                break;
            }
        }
    }
    return difference;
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

std::string Spread(const Timing &timing)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", timing.median, timing.min, timing.max);
    return std::string(text);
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
    std::printf("%-44s %-22s %-24s %-26s %6.1fx %6.1fx  <= %4.0f ms  %s\n", name,
                Spread(t[0]).c_str(), Spread(t[1]).c_str(), Spread(t[2]).c_str(),
                Growth(t[0], t[1]), growth, budgetMs, verdict);
    return inBudget && linear;
}

// Opening another player's playlist may take this many times as long as
// opening the player's own file with the same entries: M3U8 ...
constexpr double kM3u8RatioLimit = 1.5;
// ... and XSPF, whose file is about three times the bytes of the .ply file
// (each entry a track element with its location, title and duration,
// indented), all of which the XML parser has to go through.
constexpr double kXspfRatioLimit = 3.0;

// The same row for a command held to a multiple of a reference row's median
// at the middle size instead of a budget in milliseconds; the ratio is
// printed with the verdict.
bool ReportBeside(const char *name, const Timing (&t)[3], const Timing (&reference)[3],
                  const char *referenceName, double ratioLimit)
{
    const double growth = Growth(t[1], t[2]);
    const double ratio = reference[1].median > 0 ? t[1].median / reference[1].median : 0.0;
    const bool inBudget = reference[1].median > 0 && ratio <= ratioLimit;
    const bool linear = growth <= kLinearGrowthLimit;
    char budget[32];
    std::snprintf(budget, sizeof budget, "<=%.1fx %s", ratioLimit, referenceName);
    char verdict[64];
    if (inBudget && linear)
        std::snprintf(verdict, sizeof verdict, "yes (%.2fx %s)", ratio, referenceName);
    else if (!inBudget)
        std::snprintf(verdict, sizeof verdict, "NO: %.2fx %s, over %.1fx", ratio, referenceName,
                      ratioLimit);
    else
        std::snprintf(verdict, sizeof verdict, "NO: faster than linear (%.2fx %s)", ratio,
                      referenceName);
    std::printf("%-44s %-22s %-24s %-26s %6.1fx %6.1fx  %-11s %s\n", name, Spread(t[0]).c_str(),
                Spread(t[1]).c_str(), Spread(t[2]).c_str(), Growth(t[0], t[1]), growth, budget,
                verdict);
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
    // playlists[size][format]; the .ply files are the ones every other command
    // starts from.
    QString playlists[3][FormatCount];
    for (int i = 0; i < 3; ++i) {
        for (int format = 0; format < FormatCount; ++format)
            playlists[i][format] = WritePlaylist(dir, PlaylistFormat(format), sizes[i]);
    }
    // Timings would mean nothing if the formats gave different lists.
    for (int i = 0; i < 3; ++i) {
        const QString difference = DifferenceInOpens(playlists[i], sizes[i]);
        if (!difference.isEmpty()) {
            const QByteArray text = difference.toUtf8();
            std::printf("playlist_ops: FAILED: the playlist files of %d entries do not read as "
                        "the same list: %s\n",
                        sizes[i], text.constData());
            std::fprintf(stderr,
                         "playlist_ops: FAILED: the playlist files of %d entries do not read "
                         "as the same list: %s\n",
                         sizes[i], text.constData());
            return 2;
        }
    }

    struct Operation
    {
        const char *name;
        double budgetMs;
        std::function<void(frmMain &)> prepare;
        std::function<void(frmMain &)> measured;
    };
    const Operation operations[] = {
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
    Timing opens[FormatCount][3];
    for (int i = 0; i < 3; ++i) {
        Timing atSize[FormatCount];
        MeasureOpens(runsAt[i], playlists[i], atSize);
        for (int format = 0; format < FormatCount; ++format)
            opens[format][i] = atSize[format];
    }
    allMet = Report("Open (append)", opens[Ply], 150) && allMet;
    allMet =
        ReportBeside("Open (append) .m3u8", opens[M3u8], opens[Ply], ".ply", kM3u8RatioLimit) &&
        allMet;
    allMet =
        ReportBeside("Open (append) .xspf", opens[Xspf], opens[Ply], ".ply", kXspfRatioLimit) &&
        allMet;
    for (const Operation &op : operations) {
        Timing timings[3];
        for (int i = 0; i < 3; ++i) {
            const QString playlist = playlists[i][Ply];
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
    std::printf(
        "(Open (append) .m3u8 and .xspf read the same entries as the .ply file, written "
        "as other players write them; they may take at most %.1fx and %.1fx the .ply median "
        "at %d entries (the .xspf file has about three times the bytes), the ratio printed "
        "with its verdict, and are held to the same rule on growth.)\n",
        kM3u8RatioLimit, kXspfRatioLimit, sizes[1]);
    return allMet ? 0 : 1;
}
