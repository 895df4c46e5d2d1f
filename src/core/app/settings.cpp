// The options in the settings store: read at start-up, written at exit.
// Three keys live under "Audio Playlist", the rest under the application
// title; every value is in section "Settings". Each read and write is a
// separate step: a value that does not convert falls back as noted and the
// sequence goes on.

#include "app/frm_main.h"

#include "app/settings_values.h"
#include "dialogs/common_dialog.h"
#include "services/settings_store.h"

namespace {

const QString kAudioPlaylist = QStringLiteral("Audio Playlist");
const QString kSection = QStringLiteral("Settings");

} // namespace

QString frmMain::ReadSetting(const QString &application, const QString &key,
                             const QString &Default) const
{
    if (!m_services.Settings)
        return Default;
    return m_services.Settings->Read(application, kSection, key, Default);
}

void frmMain::WriteSetting(const QString &application, const QString &key, const QString &text)
{
    if (m_services.Settings && !m_sessionEnded)
        m_services.Settings->Write(application, kSection, key, text);
}

namespace {

// The three "Audio Playlist" options run their command once when the stored
// value is true; a value that does not convert counts as true.
void RunWhenTrue(const QString &stored, MenuItem *item)
{
    if (SettingsValues::ToBool(stored).value_or(true))
        item->Click();
}

// The others take the converted value as their check mark; a value that does
// not convert leaves the mark as the window was created.
void CheckFrom(const QString &stored, MenuItem *item)
{
    if (const auto value = SettingsValues::ToBool(stored))
        item->SetChecked(*value);
}

} // namespace

void frmMain::ReadOnTopSetting()
{
    RunWhenTrue(ReadSetting(kAudioPlaylist, QStringLiteral("Always OnTop"),
                            SettingsValues::FromBool(false)),
                OntopMenu);
}

void frmMain::ReadLoopSetting()
{
    RunWhenTrue(
        ReadSetting(kAudioPlaylist, QStringLiteral("Loop"), SettingsValues::FromBool(false)),
        LoopMenu);
}

void frmMain::ReadHorizontalScrollSetting()
{
    RunWhenTrue(ReadSetting(kAudioPlaylist, QStringLiteral("Horizontal Scroll"),
                            SettingsValues::FromBool(false)),
                VertScrollMenu);
}

void frmMain::ReadAutoLoadSetting()
{
    CheckFrom(
        ReadSetting(AppTitle(), QStringLiteral("Auto-Load List"), SettingsValues::FromBool(true)),
        AutoLoadMenu);
}

void frmMain::ReadRandomizeSetting()
{
    CheckFrom(ReadSetting(AppTitle(), QStringLiteral("Randomize"), SettingsValues::FromBool(false)),
              mnuRandomPlay);
}

void frmMain::ReadBackgroundColorSetting()
{
    const QString stored =
        ReadSetting(AppTitle(), QStringLiteral("Background Color"), QString::number(BackColor()));
    if (const auto color = SettingsValues::ToColor(stored))
        SetBackColor(*color);
}

void frmMain::ReadMinTraySetting()
{
    CheckFrom(ReadSetting(AppTitle(), QStringLiteral("Min Tray"), SettingsValues::FromBool(true)),
              mnuSendTray);
}

void frmMain::WriteOptionsAtExit()
{
    const std::pair<const QString *, std::pair<const char *, MenuItem *>> options[] = {
        {&kAudioPlaylist, {"Always OnTop", OntopMenu}},
        {&kAudioPlaylist, {"Loop", LoopMenu}},
        {&kAudioPlaylist, {"Horizontal Scroll", VertScrollMenu}},
        {nullptr, {"Auto-Load List", AutoLoadMenu}},
        {nullptr, {"Randomize", mnuRandomPlay}},
        {nullptr, {"Min Tray", mnuSendTray}},
    };
    for (const auto &[application, option] : options) {
        WriteSetting(application ? *application : AppTitle(), QString::fromLatin1(option.first),
                     SettingsValues::FromBool(option.second->Checked()));
    }
}

void frmMain::WriteBackgroundImageAtExit()
{
    if (m_backgroundDialog && !m_backgroundDialog->FileName.isEmpty())
        WriteSetting(AppTitle(), QStringLiteral("Background Image"), m_backgroundDialog->FileName);
}
