#pragma once
// PlayerEvents: passes the media player's notices to the main form's
// handlers. Owned by the form; registered with the player while it lives.

#include "services/media_player.h"

class frmMain;

class PlayerEvents : public MediaPlayer::Listener
{
public:
    explicit PlayerEvents(frmMain &form) : m_form(form) {}
    void PlayStateChange(int oldState, int newState) override;
    void PlaybackFailed(const QString &reason) override;
    void TagsChanged() override;

private:
    frmMain &m_form;
};
