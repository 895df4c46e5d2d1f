#pragma once
// What a media player told its listener, for the player's tests.

#include "services/media_player.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Play-state changes (old, new) in the order they came.
using Changes = std::vector<std::pair<int, int>>;
// A file that played to its end: playing (2) to stopped (0), once.
inline const Changes OneEnd = {{2, 0}};

struct Recorder : MediaPlayer::Listener
{
    Changes changes;
    QStringList failures;
    void PlayStateChange(int oldState, int newState) override
    {
        changes.emplace_back(oldState, newState);
    }
    void PlaybackFailed(const QString &reason) override { failures.append(reason); }
    bool heard() const { return !changes.empty() || !failures.isEmpty(); }
};
