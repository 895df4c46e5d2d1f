#pragma once
// A main form with test doubles, and small helpers to fill and read its lists.

#include "app/frm_main.h"
#include "fake_event_pump.h"
#include "fake_message_boxes.h"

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
    std::unique_ptr<frmMain> form;
};
