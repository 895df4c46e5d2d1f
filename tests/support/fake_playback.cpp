#include "fake_playback.h"

#include "playback/stream_url.h"

bool FakeMediaPlayer::SetFileName(const QString &path, QString *error)
{
    m_calls << QStringLiteral("open ") + path;
    const quint64 generation = ++m_generation;
    m_state = State::Stopped;
    m_open = false;
    if (auto events = std::exchange(m_whileOpening, {})) {
        const QString failLate = std::exchange(m_failLate, {});
        events();
        if (generation != m_generation) {
            if (error)
                error->clear();
            return false;
        }
        if (!failLate.isEmpty()) {
            if (error)
                *error = failLate;
            return false;
        }
    }
    if (m_failing.contains(path)) {
        m_open = false;
        if (error)
            *error = m_failing.value(path);
        return false;
    }
    m_file = path;
    m_state = State::Stopped;
    m_open = true;
    m_position = 0;
    return true;
}

bool FakeMediaPlayer::Play(QString * /*error*/)
{
    m_calls << QStringLiteral("play");
    if (m_state == State::Stopped) {
        m_started << m_file;
        m_position = 0;
    }
    m_open = !m_file.isEmpty();
    m_state = State::Playing;
    return true;
}

void FakeMediaPlayer::Pause()
{
    m_calls << QStringLiteral("pause");
    if (m_state == State::Playing)
        m_state = State::Paused;
}

void FakeMediaPlayer::Stop()
{
    m_calls << QStringLiteral("stop");
    ++m_generation;
    m_state = State::Stopped;
    m_open = false;
}

qint64 FakeMediaPlayer::Position() const
{
    return m_open ? m_position : -1;
}

qint64 FakeMediaPlayer::Duration() const
{
    return m_open ? m_described.value(m_file, {-1, {}}).first : -1;
}

MediaTags FakeMediaPlayer::Tags() const
{
    return m_open ? m_described.value(m_file).second : MediaTags{};
}

void FakeMediaPlayer::Describe(const QString &path, qint64 duration, const MediaTags &tags)
{
    m_described.insert(path, {duration, tags});
}

void FakeMediaPlayer::FailToOpen(const QString &path, const QString &reason)
{
    m_failing.insert(path, reason);
}

void FakeMediaPlayer::FinishCurrent()
{
    m_state = State::Stopped;
    m_open = false;
    if (m_listener)
        m_listener->PlayStateChange(2, 0);
}

void FakeMediaPlayer::FailCurrent(const QString &reason)
{
    m_state = State::Stopped;
    m_open = false;
    if (m_listener)
        m_listener->PlaybackFailed(reason);
}

bool FakeMixer::FindMasterVolume(unsigned *maximum)
{
    if (!HasControl)
        return false;
    *maximum = Maximum;
    return true;
}

std::optional<unsigned> FakeMixer::Read()
{
    return Value;
}

bool FakeMixer::Write(unsigned value)
{
    Value = value;
    Writes.push_back(value);
    return true;
}

void FakeMixer::ChangeElsewhere(unsigned value)
{
    Value = value;
    if (m_listener)
        m_listener->VolumeChanged(value);
}

int FakeRandom::Below(int count)
{
    Counts.push_back(count);
    if (Script.empty() || count < 1)
        return 0;
    const int value = Script.front() % count;
    Script.pop_front();
    return value;
}

void FakeMediaPlayer::WhileOpening(std::function<void()> events, QString failLate)
{
    m_whileOpening = std::move(events);
    m_failLate = std::move(failLate);
}

void FakeMediaPlayer::Retitle(const QString &nowPlaying)
{
    m_described[m_file].second.NowPlaying = nowPlaying;
    if (m_described[m_file].first == 0)
        m_described[m_file].first = -1;
    if (m_listener)
        m_listener->TagsChanged();
}

bool FakeMediaPlayer::CanSeek() const
{
    return m_open && !StreamUrl::IsStream(m_file);
}

bool FakeMediaPlayer::SeekTo(qint64 position)
{
    if (!CanSeek())
        return false;
    m_calls << QStringLiteral("seek ") + QString::number(position);
    m_position = position;
    return true;
}
