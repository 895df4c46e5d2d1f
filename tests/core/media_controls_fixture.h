#pragma once
// The main form with the desktop's media controls over it, and the few states
// of a run the media-control tests bring it into.

#include "desktop/media_controls.h"
#include "form_fixture.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace MediaControlsTest {

enum class RunState
{
    Idle,
    Playing,
    Paused
};

inline const char *Name(RunState state)
{
    switch (state) {
    case RunState::Idle:
        return "idle";
    case RunState::Playing:
        return "playing";
    case RunState::Paused:
        return "paused";
    }
    return "?";
}

inline QStringList Songs(int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/music/song%1.mp3").arg(i);
    return paths;
}

class Remote : public FormFixture
{
protected:
    Remote()
    {
        // The change notice is queued, so it needs an application to deliver it.
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QCoreApplication>(s_argc, s_argv);
    }
    void SetUp() override
    {
        Load();
        controls = std::make_unique<MediaControls>(*form);
    }
    void TearDown() override { controls.reset(); }

    // What the media player is doing, which is what a listener hears.
    RunState State() const
    {
        switch (player.CurrentState()) {
        case FakeMediaPlayer::State::Playing:
            return RunState::Playing;
        case FakeMediaPlayer::State::Paused:
            return RunState::Paused;
        default:
            return RunState::Idle;
        }
    }
    // Brings an idle player into the state through the menus.
    void Enter(RunState state)
    {
        if (state != RunState::Idle)
            form->PlayMenu->Click();
        if (state == RunState::Paused)
            form->PauseMenu->Click();
    }
    void StopAnyRun()
    {
        if (form->PlayMenu->Caption() != QLatin1String("&Play"))
            form->PlayMenu->Click();
    }
    static void DeliverQueued() { QCoreApplication::sendPostedEvents(); }

    std::unique_ptr<MediaControls> controls;

private:
    static inline int s_argc = 1;
    static inline char s_name[] = "core_tests";
    static inline char *s_argv[] = {s_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

} // namespace MediaControlsTest
