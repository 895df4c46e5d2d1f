#include "desktop/media_controls.h"

#include "app/frm_main.h"
#include "playback/audio_types.h"
#include "playlist/path_parser.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QString kPausedCaption = QStringLiteral("&Resume\tAlt + R");

} // namespace

MediaControls::MediaControls(frmMain &form, QObject *parent) : QObject(parent), m_form(form)
{
    const auto schedule = [this] { ScheduleChanged(); };
    for (MenuItem *item :
         {m_form.PlayMenu, m_form.PauseMenu, m_form.LoopMenu, m_form.mnuRandomPlay})
        connect(item, &MenuItem::changed, this, schedule);
    connect(m_form.Slider1, &Slider::changed, this, schedule);
    // The status line changes with every new item, so it stands for the track.
    connect(m_form.Label2, &Label::changed, this, schedule);
    connect(m_form.List2, &QAbstractItemModel::rowsInserted, this, schedule);
    connect(m_form.List2, &QAbstractItemModel::rowsRemoved, this, schedule);
    connect(m_form.List2, &QAbstractItemModel::modelReset, this, schedule);
}

bool MediaControls::RunActive() const
{
    return m_form.PlayMenu->Caption() != QLatin1String("&Play");
}

bool MediaControls::Paused() const
{
    return m_form.PauseMenu->Caption() == kPausedCaption;
}

void MediaControls::ScheduleChanged()
{
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void MediaControls::Play()
{
    if (!RunActive())
        m_form.PlayMenu->Click();
    else if (Paused())
        m_form.PauseMenu->Click();
}

void MediaControls::Pause()
{
    if (RunActive() && !Paused())
        m_form.PauseMenu->Click();
}

void MediaControls::PlayPause()
{
    if (!RunActive())
        m_form.PlayMenu->Click();
    else
        m_form.PauseMenu->Click();
}

void MediaControls::Stop()
{
    if (RunActive())
        m_form.PlayMenu->Click();
}

void MediaControls::Next()
{
    m_form.NextMenu->Click();
}

void MediaControls::Previous()
{
    m_form.PrevMenu->Click();
}

void MediaControls::Raise()
{
    m_form.RestoreTray->Click();
}

void MediaControls::Quit()
{
    m_form.ExitMenu->Click();
}

MediaSnapshot MediaControls::Snapshot() const
{
    MediaSnapshot s;
    const bool active = RunActive();
    s.PlaybackStatus = !active    ? QStringLiteral("Stopped")
                       : Paused() ? QStringLiteral("Paused")
                                  : QStringLiteral("Playing");

    s.Track.TrackId = NoTrack();
    if (active && m_form.QueueIndex >= 0 && m_form.QueueIndex < m_form.PlayQueue.size()) {
        const QString path = m_form.PlayQueue.at(m_form.QueueIndex);
        s.Track.TrackId =
            QStringLiteral("/org/cantorix/Track/") + QString::number(m_form.QueueIndex);
        s.Track.Title = ParsePathParts_::DisplayName(path);
        // A relative or Windows-style entry names no file a client could
        // open; better no URL than a wrong one.
        if (path.startsWith(QLatin1Char('/')))
            s.Track.Url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }

    const Slider &slider = *m_form.Slider1;
    const int span = slider.Max() - slider.Min();
    s.Volume = span > 0 ? double(slider.Value() - slider.Min()) / span : 0.0;
    s.LoopStatus = m_form.LoopMenu->Checked() ? QStringLiteral("Playlist") : QStringLiteral("None");
    s.Shuffle = m_form.mnuRandomPlay->Checked();
    // The menus enable the seek items from the run's state only when they
    // open, so their enabled state is stale here; the rule itself is read.
    s.CanGoNext = active;
    s.CanGoPrevious = active;
    s.CanPlay = active || m_form.List2->ListCount() > 0;
    s.CanPause = active;
    return s;
}

void MediaControls::SetVolume(double volume)
{
    Slider &slider = *m_form.Slider1;
    if (!slider.Enabled() || std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    slider.SetValue(slider.Min() + int(std::lround(volume * (slider.Max() - slider.Min()))));
}

void MediaControls::SetLoopStatus(const QString &status)
{
    bool loop = false;
    if (status == QLatin1String("Playlist"))
        loop = true;
    else if (status != QLatin1String("None"))
        return;
    if (m_form.LoopMenu->Checked() != loop)
        m_form.LoopMenu->Click();
}

void MediaControls::SetShuffle(bool shuffle)
{
    if (m_form.mnuRandomPlay->Checked() != shuffle)
        m_form.mnuRandomPlay->Click();
}

QString MediaControls::Identity()
{
    return frmMain::AppTitle();
}

QString MediaControls::DesktopEntry()
{
    return QStringLiteral("cantorix");
}

QStringList MediaControls::SupportedUriSchemes()
{
    return {QStringLiteral("file")};
}

QStringList MediaControls::SupportedMimeTypes()
{
    return AudioTypes::MimeTypes();
}

QString MediaControls::NoTrack()
{
    return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
}
