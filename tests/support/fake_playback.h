#pragma once
// Test doubles of the playback services: a media player that reports ends
// when the test says so, a mixer control in memory, a manual clock and a
// scripted random generator.

#include "services/clock.h"
#include "services/media_player.h"
#include "services/mixer.h"
#include "services/random.h"

#include <QHash>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

class FakeMediaPlayer : public MediaPlayer
{
public:
    void SetListener(Listener *listener) override { m_listener = listener; }
    bool SetFileName(const QString &path, QString *error) override;
    bool Play(QString *error) override;
    void Pause() override;
    void Stop() override;
    // While a file is open and neither stopped nor ended: the position the
    // test set, and the length and tags it gave that file; -1 and none before.
    qint64 Position() const override;
    qint64 Duration() const override;
    MediaTags Tags() const override;
    // An open file can seek; a stream (http:// or https://) cannot.
    bool CanSeek() const override;
    // Moves the open file's position, noting "seek <position>".
    bool SeekTo(qint64 position) override;

    // The length (microseconds) and tags a file reports once opened.
    void Describe(const QString &path, qint64 duration, const MediaTags &tags);
    // How far the open file has played, in microseconds.
    void SetPosition(qint64 position) { m_position = position; }

    // Files that fail to open, with this reason.
    void FailToOpen(const QString &path, const QString &reason);
    // The next SetFileName() takes its time: events runs inside it, as they
    // would in the real player's nested loop while it waits for the file,
    // and the open then succeeds, or fails late with failLate's reason when
    // that is not empty. A Stop() or another SetFileName() from inside
    // events overtakes the open, which then fails with no reason.
    void WhileOpening(std::function<void()> events, QString failLate = {});
    // The current stream's station sends a new title: its tags' NowPlaying
    // becomes nowPlaying and the listener hears TagsChanged().
    void Retitle(const QString &nowPlaying);
    // The current file ends: the (2, 0) notice.
    void FinishCurrent();
    // The current file fails while playing.
    void FailCurrent(const QString &reason);

    enum class State
    {
        Stopped,
        Playing,
        Paused
    };
    State CurrentState() const { return m_state; }
    const QString &CurrentFile() const { return m_file; }
    // Every file that started playing, in order.
    const QStringList &Started() const { return m_started; }
    // "open <file>", "play", "pause", "stop", in order.
    const QStringList &Calls() const { return m_calls; }

private:
    Listener *m_listener = nullptr;
    QString m_file;
    State m_state = State::Stopped;
    QStringList m_started;
    QStringList m_calls;
    QHash<QString, QString> m_failing;
    QHash<QString, std::pair<qint64, MediaTags>> m_described;
    // A file was opened and has not been stopped, ended or failed since.
    bool m_open = false;
    qint64 m_position = 0;
    std::function<void()> m_whileOpening;
    QString m_failLate;
    // Moves on with every open and stop, so an open can tell it was overtaken.
    quint64 m_generation = 0;
};

class FakeMixer : public Mixer
{
public:
    bool Open() override { return Available; }
    bool FindMasterVolume(unsigned *maximum) override;
    std::optional<unsigned> Read() override;
    bool Write(unsigned value) override;
    void SetListener(Listener *listener) override { m_listener = listener; }

    // Another program sets the control: Value changes and the listener, if
    // any, is told at once.
    void ChangeElsewhere(unsigned value);
    bool Listening() const { return m_listener != nullptr; }

    bool Available = true;
    bool HasControl = true;
    unsigned Maximum = 65535;
    unsigned Value = 0;
    std::vector<unsigned> Writes;

private:
    Listener *m_listener = nullptr;
};

// A clock the test (or the pump's waits) moves by hand.
class FakeClock : public Clock
{
public:
    double SecondsSinceMidnight() const override { return Now; }
    double Now = 36000.0; // 10:00:00
};

class FakeRandom : public Random
{
public:
    int Below(int count) override;
    // The next draws, each taken modulo the count; with none left, 0.
    std::deque<int> Script;
    std::vector<int> Counts; // the count asked for at every draw
};
