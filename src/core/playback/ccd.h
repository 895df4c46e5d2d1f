#pragma once
// CCD: the audio CD device the main window plays `.cda` items on.
//
// Every command goes to the MciDevice with MCI's numbers and flags and every
// position is TMSF; the disc's own position is the only position state, the
// class keeps none. Tracks, minutes and seconds are bytes (0 to 255).
//
// Failures never leave the class. A routine whose command fails shows a
// modal box "Error: <number>. <description>" (OK, no icon, the routine's name
// as caption: "OpenCD", "EnumTracks", "GetPosition", "Play", "Eject") and
// ends normally; a routine that returns a value returns 0. SetPosition drops
// its failures without a box. The results of stop and close are not looked
// at, so Pause, StopCD and CloseCD never show a box of their own.
//
// Repeated failures: the sequencer reads Track every 500 ms while a CD item
// plays, so a drive that keeps failing would show a box per tick. A failure
// (routine and error number) is therefore shown at most once until
// ResetErrorReports(), which the sequencer calls when a play run starts. The
// failure is recorded before its box opens, so a timer tick that runs inside
// the box's event loop does not open it again.
//
// Re-entrance: a command may wait with the event loop running (a device on
// a thread of its own, or a failure box), so a timer tick or a user's
// command can call in while another routine is under way. Such a call never
// interleaves its commands with the waiting routine's: OpenCD, CloseCD,
// Play, PlayThrough, Pause, StopCD, Eject, SetTrack and SeekInTrack are queued and run in
// the order they were called as soon as the outermost routine returns;
// Track, Minutes and Seconds have no fresh position to give and answer as
// after a failure (0); SecondsIntoTrack answers from the last position read
// or moved to. None of them sends anything then.
//
// Neither the device nor the boxes are owned; both must outlive the object.
// Main thread only.

#include "services/mci_device.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <utility>

class MessageBoxes;

class CCD
{
public:
    CCD(MciDevice &mci, MessageBoxes &boxes);
    // Closes the device (CloseCD), so the drive is stopped and rewound.
    ~CCD();
    CCD(const CCD &) = delete;
    CCD &operator=(const CCD &) = delete;

    // Opens the device, closing it first when it is open, selects TMSF and
    // rebuilds Tracks. With no drive, DeviceId stays 0 and every later command
    // fails against device 0; with no disc, the open succeeds, the track count
    // fails and Tracks keeps what it held.
    void OpenCD();
    // Stops, rewinds to track 1 and closes the device; nothing when closed.
    void CloseCD();
    // Plays from the current position to the end of the disc and returns at
    // once; nobody is told when the disc stops.
    void Play();
    // As Play, but stops at the end of track: the disc then stands at the
    // start of the next track (or on the lead-out after the last), so Track
    // reads past track and no sound of the next track is heard. A track not
    // on the disc plays to the end of the disc, as Play does.
    void PlayThrough(int track);
    // Stops the disc where it is; a later Play goes on from there.
    void Pause();
    // Stops the disc and moves it to the start of track 1.
    void StopCD();
    // Opens the drive's door.
    void Eject();

    // Track, minute and second of the disc's current position, each a fresh
    // position query; 0 after a failure.
    int Track();
    int Minutes();
    int Seconds();
    // Moves to track value, keeping the current minute and second (so the
    // start of the track right after OpenCD or StopCD). While playing, the
    // disc plays on from there; otherwise it only moves. A value outside 0 to
    // 255 moves nowhere.
    void SetTrack(int16_t value);

    // How far the disc is into track, in whole seconds; -1 when it is on
    // another track or its position cannot be read.
    int SecondsIntoTrack(int track);
    // Moves to seconds into track, as SetTrack moves (playing on while
    // playing). A place that is not on the disc moves nowhere.
    void SeekInTrack(int track, int seconds);

    // The length of each track in whole seconds (frames dropped), the first
    // track at index 0; rebuilt by each OpenCD that reads the track count,
    // empty before the first.
    const QList<int> &Tracks() const { return m_tracks; }

    // Whether the device says the disc plays: false once it has stopped (at
    // the end of a play, or part-way on its own) and after a failure, which
    // shows no box (the position read before it shows its own). True while
    // another routine is under way, when the device cannot be asked.
    bool DiscPlays();

    // A new play run starts: failures shown so far may be shown again.
    void ResetErrorReports();
    // How many failure boxes were shown since the last ResetErrorReports.
    std::size_t FailuresShown() const { return m_reported.size(); }

private:
    // Plays from the current position to end (TMSF; 0: the end of the disc).
    void StartPlay(uint32_t end);
    // Runs routine now, or queues it while another routine is under way.
    void Run(std::function<void()> routine);
    // Marks a routine under way; the last to end runs what was queued.
    void Enter() { ++m_depth; }
    void Leave();
    void DoCloseCD();
    void DoStopCD();
    uint32_t GetPosition();
    // A position query of its own (0 after a failure); none while another
    // routine is under way.
    std::optional<uint32_t> FreshPosition();
    void SetPosition(int track, int minutes, int seconds);
    void EnumTracks();
    uint32_t SelectTmsf(uint32_t flags);

    // Shows the failure box of routine unless this failure was shown already
    // in the current run; returns true when error is a failure.
    bool Failed(uint32_t error, const QString &routine);

    static constexpr uint32_t MCI_MAKE_TMSF(uint8_t t, uint8_t m, uint8_t s)
    {
        return uint32_t(t) | (uint32_t(m) << 8) | (uint32_t(s) << 16);
    }
    static constexpr uint8_t MCI_TMSF_TRACK(uint32_t p) { return uint8_t(p & 0xFF); }
    static constexpr uint8_t MCI_TMSF_MINUTE(uint32_t p) { return uint8_t((p >> 8) & 0xFF); }
    static constexpr uint8_t MCI_TMSF_SECOND(uint32_t p) { return uint8_t((p >> 16) & 0xFF); }

    MciDevice &m_mci;
    MessageBoxes &m_boxes;
    // The open command's record; its DeviceId is 0 while no device is open.
    MciParams OpenParms;
    // True after a successful Play, false after Pause and StopCD: decides
    // whether SetPosition plays on or only moves.
    bool Playing = false;
    // Where the current play stops (TMSF); 0 for the end of the disc.
    uint32_t PlayEnd = 0;
    QList<int> m_tracks;
    std::set<std::pair<QString, uint32_t>> m_reported;
    // Routines under way (nested only through a wait's event loop).
    int m_depth = 0;
    std::deque<std::function<void()>> m_queued;
    // The last position read or moved to (TMSF); 0 when none.
    uint32_t m_lastPosition = 0;
};
