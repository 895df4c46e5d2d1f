#include "form_fixture.h"

#include "playlist/clistbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FormFixture::FormFixture()
{
    registry = std::make_unique<FileRegistry>(dir.filePath(QStringLiteral("registry")));
    pump.Drive(&clock);
    form = NewForm();
}

std::unique_ptr<frmMain> FormFixture::NewForm()
{
    auto made = std::make_unique<frmMain>(Services());
    made->BackgroundFolder = dir.path();
    return made;
}

FormServices FormFixture::Services()
{
    FormServices services;
    services.Boxes = &boxes;
    services.Pump = &pump;
    services.Settings = &settings;
    services.Reg = registry.get();
    services.Dialogs = &dialogs;
    services.Player = &player;
    services.MixerService = &mixer;
    services.ClockService = &clock;
    services.RandomService = &random;
    services.Mci = &drive;
    services.Tray = &tray;
    services.HotKeys = &hotKeys;
    services.PicturesService = &pictures;
    services.ShellService = &shell;
    return services;
}

void FormFixture::Restart(const QString &commandLine)
{
    if (form->IsLoaded())
        form->UnloadForm();
    // The old form lets go of the player and the hot keys when it is
    // destroyed; it must be gone before the new one takes them.
    form.reset();
    form = NewForm();
    Load(commandLine);
}

FormFixture::~FormFixture() = default;

void FormFixture::Load(const QString &commandLine)
{
    form->Form_Load(commandLine);
    boxes.Clear();
}

void FormFixture::Fill(const QStringList &fullPaths)
{
    QByteArray bytes;
    for (const QString &path : fullPaths)
        bytes += path.toUtf8() + "\r\n";
    const QString file = WritePlaylist(QStringLiteral("fill.ply"), bytes);
    form->ListReader().ReadFileToList(*form->List2, file);
}

void FormFixture::Select(const std::vector<int> &indexes)
{
    form->List1->ClearSelection();
    for (int index : indexes)
        form->List1->SetSelected(index, true);
    form->List1_Click();
}

QString FormFixture::WritePlaylist(const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(bytes);
    return path;
}

QString FormFixture::MakeFile(const QString &name)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot create " << path.toStdString();
    return path;
}
