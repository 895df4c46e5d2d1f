#pragma once
// A main form with test doubles, and small helpers to fill and read its lists.

#include "app/frm_main.h"
#include "fake_desktop.h"
#include "fake_dialog_backend.h"
#include "fake_event_pump.h"
#include "fake_message_boxes.h"
#include "fake_pictures.h"
#include "fake_playback.h"
#include "fake_settings_store.h"
#include "fake_shell.h"
#include "file_registry.h"
#include "playlist/clistbox.h"
#include "playlist/cmru.h"
#include "qt_printers.h"
#include "simulated_cd_drive.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class FormFixture : public ::testing::Test
{
protected:
    FormFixture();
    ~FormFixture() override;

    // Loads the form with the given command line.
    void Load(const QString &commandLine = QString());
    // Ends the form (as closing the window would) and makes a new one over the
    // same settings, registry and files, as the next start of the program.
    void Restart(const QString &commandLine = QString());
    FormServices Services();
    // A new form over the test doubles, its default background picture in
    // the temporary folder.
    std::unique_ptr<frmMain> NewForm();
    // Puts full paths into the lists as a playlist file would.
    void Fill(const QStringList &fullPaths);
    // Selects exactly these entries of List1, as a user's clicks would.
    void Select(const std::vector<int> &indexes);

    QStringList DisplayNames() const { return form->List1->Items(); }
    QStringList Paths() const { return form->List2->Items(); }
    std::vector<int> Selection() const { return form->List1->SelectedIndexes(); }
    // Writes a playlist file (CR LF line ends) in the temporary folder.
    QString WritePlaylist(const QString &name, const QByteArray &bytes);
    // Creates an empty file in the temporary folder and returns its path.
    QString MakeFile(const QString &name);

    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeEventPump pump;
    FakeSettingsStore settings;
    FakeDialogBackend dialogs;
    FakeMediaPlayer player;
    FakeMixer mixer;
    FakeClock clock;
    FakeRandom random;
    SimulatedCdDrive drive;
    FakeTrayBackend tray;
    FakeHotKeySource hotKeys;
    FakePictures pictures;
    FakeShell shell;
    std::unique_ptr<FileRegistry> registry;
    std::unique_ptr<frmMain> form;
};
