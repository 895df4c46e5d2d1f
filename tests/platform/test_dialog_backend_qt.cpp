// The Qt dialog service with the real widget dialogs: each test drives the
// open modal dialog from a zero-delay timer, as a user would, and checks what
// the dialog showed and what the service returned.

#include "dialog_backend_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Closes every modal dialog left open after a safety limit, so that a failing
// test ends instead of waiting for a user.
class Watchdog
{
public:
    Watchdog()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            ADD_FAILURE() << "a dialog was still open after the safety limit";
            for (int i = 0; i < 5; ++i) {
                if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    open->reject();
            }
        });
        m_timer.start(10000);
    }

private:
    QTimer m_timer;
};

// Runs `act` on the modal dialog of type T from inside its event loop. The
// timer dies with `context`, so one left over by a failing test never acts on
// the next test's dialogs.
template <typename T> void WhenShown(QObject *context, std::function<void(T *)> act)
{
    QTimer::singleShot(0, context, [act = std::move(act)] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog of the expected kind";
            return;
        }
        act(dialog);
    });
}

// Answers the message box that the next action opens, keeping its text.
void AnswerNextBox(QObject *context, QString *text, QMessageBox::StandardButton press)
{
    WhenShown<QMessageBox>(context, [text, press](QMessageBox *box) {
        *text = box->text();
        box->button(press)->click();
    });
}

QLineEdit *NameEdit(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
}

// Presses the dialog's Open or Save button, as the user would.
void PressAccept(QFileDialog *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
    QPushButton *button = buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptOpen
                                                        ? QDialogButtonBox::Open
                                                        : QDialogButtonBox::Save)
                                  : nullptr;
    if (!button || !button->isEnabled()) {
        ADD_FAILURE() << "no enabled Open or Save button";
        return;
    }
    button->click();
}

// The names the dialog's file list shows, once the folder has been read and
// they equal `expected` (or the safety limit has passed).
std::set<QString> ShownNames(QFileDialog *dialog, const std::set<QString> &expected)
{
    auto *view = dialog->findChild<QListView *>(u"listView"_s);
    std::set<QString> names;
    if (!view)
        return names;
    const QDeadlineTimer limit(5000);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names.insert(view->model()->index(row, 0, root).data().toString());
    } while (names != expected && !limit.hasExpired());
    return names;
}

class DialogBackendQtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const QString &name :
             {u"a.mp3"_s, u"b.MP3"_s, u"c.wav"_s, u"notes.txt"_s, u"README"_s, u"old.ply"_s}) {
            QFile file(Path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir(folder.path()).mkdir(u"sub"_s));
    }
    QString Path(const QString &name) const { return folder.path() + u'/' + name; }

    FileDialogRequest Request(QList<FileTypeFilter> filters, qsizetype selected = 0) const
    {
        FileDialogRequest request;
        request.Filters = std::move(filters);
        request.SelectedFilter = selected;
        request.InitialDir = folder.path();
        return request;
    }

    QTemporaryDir folder;
    DialogBackendQt backend;
    Watchdog watchdog;
    QObject context; // owns the timers that act on the dialogs
};

const QList<FileTypeFilter> Playlists = {
    {u"Supported Playlist Formats"_s, {u"*.ply"_s, u"*.m3u"_s, u"*.asx"_s, u"*.wax"_s}},
    {u"Cantorix Playlist"_s, {u"*.ply"_s}},
    {u"Other Playlists"_s, {u"*.m3u"_s, u"*.asx"_s, u"*.wax"_s}}};

const QList<FileTypeFilter> Audio = {{u"Audio Files"_s, {u"*.mp3"_s, u"*.wav"_s}},
                                     {u"All Files"_s, {u"*.*"_s}}};

TEST_F(DialogBackendQtTest, OpenShowsTheRequestAndTakesATypedNameOfAMissingFile)
{
    struct TypedCase
    {
        QString typed;
        QString expected;
    };
    const TypedCase cases[] = {
        {u"new"_s, Path(u"new.ply"_s)},                     // default suffix added
        {Path(u"sub/list.m3u"_s), Path(u"sub/list.m3u"_s)}, // a full path as typed
        {u"sub/../old.ply"_s, Path(u"old.ply"_s)},          // an existing file
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        FileDialogRequest request = Request(Playlists, 1);
        request.Title = u"Load Playlist File..."_s;
        request.DefaultSuffix = u"ply"_s;
        request.PathMustExist = false;

        QString title;
        QString directory;
        QStringList shownTypes;
        int selectedType = -1;
        QString nameAtStart = u"unread"_s;
        bool ownerless = false;
        Qt::WindowModality modality = Qt::NonModal;
        WhenShown<QFileDialog>(&context, [&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            directory = dialog->directory().absolutePath();
            if (auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s)) {
                for (int i = 0; i < types->count(); ++i)
                    shownTypes.append(types->itemText(i));
                selectedType = types->currentIndex();
            }
            nameAtStart = NameEdit(dialog)->text();
            ownerless = dialog->parentWidget() == nullptr;
            modality = dialog->windowModality();
            NameEdit(dialog)->setText(c.typed);
            PressAccept(dialog);
        });
        const auto files = backend.ChooseFilesToOpen(request);

        ASSERT_TRUE(files.has_value());
        EXPECT_EQ(*files, QStringList{c.expected});
        EXPECT_EQ(title, u"Load Playlist File..."_s);
        EXPECT_EQ(directory, folder.path());
        EXPECT_EQ(shownTypes, (QStringList{u"Supported Playlist Formats"_s, u"Cantorix Playlist"_s,
                                           u"Other Playlists"_s}));
        EXPECT_EQ(selectedType, 1);
        EXPECT_EQ(nameAtStart, QString());
        EXPECT_TRUE(ownerless);
        EXPECT_EQ(modality, Qt::ApplicationModal);
    }
}

TEST_F(DialogBackendQtTest, TheSelectedTypeDecidesWhichFilesAreListed)
{
    struct ListCase
    {
        QList<FileTypeFilter> filters;
        qsizetype selected;
        std::set<QString> shown;
    };
    const ListCase cases[] = {
        // Letter case does not matter, as on Windows.
        {Audio, 0, {u"a.mp3"_s, u"b.MP3"_s, u"c.wav"_s, u"sub"_s}},
        // "*.*" lists names without a dot too.
        {Audio,
         1,
         {u"a.mp3"_s, u"b.MP3"_s, u"c.wav"_s, u"notes.txt"_s, u"README"_s, u"old.ply"_s, u"sub"_s}},
        // A pattern is used as written: "*EADME" matches, "*gif" finds nothing.
        {{{u"Odd"_s, {u"*EADME"_s, u"*gif"_s}}}, 0, {u"README"_s, u"sub"_s}},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.selected);
        std::set<QString> shown;
        WhenShown<QFileDialog>(&context, [&](QFileDialog *dialog) {
            shown = ShownNames(dialog, c.shown);
            dialog->reject();
        });
        EXPECT_FALSE(backend.ChooseFilesToOpen(Request(c.filters, c.selected)).has_value());
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(DialogBackendQtTest, SeveralSelectedFilesComeBackAsFullPaths)
{
    FileDialogRequest request = Request(Audio);
    request.MultiSelect = true;
    request.FileMustExist = true;
    request.PathMustExist = true;

    WhenShown<QFileDialog>(&context, [&](QFileDialog *dialog) {
        ShownNames(dialog, {u"a.mp3"_s, u"b.MP3"_s, u"c.wav"_s, u"sub"_s});
        auto *view = dialog->findChild<QListView *>(u"listView"_s);
        ASSERT_NE(view, nullptr);
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            if (index.data().toString() != u"sub"_s)
                view->selectionModel()->select(index, QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
        }
        PressAccept(dialog);
    });
    const auto files = backend.ChooseFilesToOpen(request);

    ASSERT_TRUE(files.has_value());
    const std::set<QString> chosen(files->begin(), files->end());
    EXPECT_EQ(chosen, (std::set<QString>{Path(u"a.mp3"_s), Path(u"b.MP3"_s), Path(u"c.wav"_s)}));
}

TEST_F(DialogBackendQtTest, ChoicesTheCallerForbidsKeepTheDialogOpen)
{
    struct RefusedCase
    {
        const char *what;
        bool multi;
        bool pathMustExist;
        QString typed;
        QString boxMentions;
    };
    const QString otherFolder = Path(u"sub"_s);
    QFile other(otherFolder + u"/d.mp3"_s);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    const RefusedCase cases[] = {
        {"missing folder", false, true, Path(u"missing/x.ply"_s), Path(u"missing"_s)},
        {"files of two folders", true, true,
         u"\""_s + Path(u"a.mp3"_s) + u"\" \""_s + otherFolder + u"/d.mp3\""_s, u"one folder"_s},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogRequest request = Request(Audio, 1);
        request.MultiSelect = c.multi;
        request.FileMustExist = c.multi;
        request.PathMustExist = c.pathMustExist;

        QString boxText;
        bool stillOpen = false;
        WhenShown<QFileDialog>(&context, [&](QFileDialog *dialog) {
            NameEdit(dialog)->setText(c.typed);
            AnswerNextBox(&context, &boxText, QMessageBox::Ok);
            PressAccept(dialog);
            stillOpen = dialog->isVisible();
            dialog->reject();
        });
        EXPECT_FALSE(backend.ChooseFilesToOpen(request).has_value());
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(boxText.contains(c.boxMentions)) << boxText.toStdString();
    }
}

TEST_F(DialogBackendQtTest, SaveReplacesAFileOrAsksFirstAsRequested)
{
    struct SaveCase
    {
        const char *what;
        bool confirm;
        QMessageBox::StandardButton answer;
        bool saved;
    };
    const SaveCase cases[] = {
        {"replaced without a question", false, QMessageBox::NoButton, true},
        {"asked, yes", true, QMessageBox::Yes, true},
        {"asked, no", true, QMessageBox::No, false},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogRequest request = Request({{u"Cantorix Playlist"_s, {u"*.ply"_s}}});
        request.Title = u"Save Current Playlist..."_s;
        request.DefaultSuffix = u"ply"_s;
        request.ConfirmOverwrite = c.confirm;

        QString boxText;
        bool acceptMode = false;
        WhenShown<QFileDialog>(&context, [&](QFileDialog *dialog) {
            acceptMode = dialog->acceptMode() == QFileDialog::AcceptSave;
            NameEdit(dialog)->setText(u"old"_s);
            if (c.confirm)
                AnswerNextBox(&context, &boxText, c.answer);
            PressAccept(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        const auto file = backend.ChooseFileToSave(request);

        EXPECT_TRUE(acceptMode);
        EXPECT_EQ(file.has_value(), c.saved);
        if (file) {
            EXPECT_EQ(*file, Path(u"old.ply"_s));
        }
        EXPECT_EQ(boxText.contains(u"old.ply"_s), c.confirm);
    }
}

TEST_F(DialogBackendQtTest, ANameTypedWithoutExtensionTakesThePickedTypes)
{
    struct TypeCase
    {
        int type; // -1: the type the dialog starts with
        QString saved;
    };
    const TypeCase cases[] = {
        {-1, u"new.ply"_s}, {1, u"new.m3u8"_s}, {0, u"new.ply"_s}, {2, u"new.ply"_s}};
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(c.type);
        FileDialogRequest request = Request({{u"Cantorix Playlist"_s, {u"*.ply"_s}},
                                             {u"M3U Playlist"_s, {u"*.m3u8"_s, u"*.m3u"_s}},
                                             {u"Anything"_s, {u"*.*"_s}}});
        request.DefaultSuffix = u"ply"_s;
        WhenShown<QFileDialog>(&context, [&](QFileDialog *dialog) {
            // As a user picks a type: the combo box's own signals.
            auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
            if (c.type >= 0 && types) {
                types->setCurrentIndex(c.type);
                Q_EMIT types->activated(c.type);
                Q_EMIT types->textActivated(types->itemText(c.type));
            }
            NameEdit(dialog)->setText(u"new"_s);
            PressAccept(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        EXPECT_EQ(backend.ChooseFileToSave(request).value_or(u"(cancelled)"_s), Path(c.saved));
    }
}

TEST_F(DialogBackendQtTest, CancelReturnsNothing)
{
    WhenShown<QFileDialog>(&context, [](QFileDialog *dialog) {
        NameEdit(dialog)->setText(u"a.mp3"_s);
        dialog->reject();
    });
    EXPECT_FALSE(backend.ChooseFilesToOpen(Request(Audio)).has_value());

    WhenShown<QFileDialog>(&context, [](QFileDialog *dialog) {
        NameEdit(dialog)->setText(u"new.ply"_s);
        dialog->reject();
    });
    EXPECT_FALSE(backend.ChooseFileToSave(Request(Playlists)).has_value());
}

TEST_F(DialogBackendQtTest, ColourDialogStartsFromTheRequestAndReturnsTheChoice)
{
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        // A custom colour left by an earlier dialog must not survive.
        QColorDialog::setCustomColor(0, Qt::red);
        ColorDialogRequest request;
        request.Initial = {10, 20, 30};
        request.CustomColors.fill(RgbColor{0xFF, 0xFF, 0xFF});
        request.ShowColorMixer = true;

        QColor initial;
        std::set<QRgb> customs;
        WhenShown<QColorDialog>(&context, [&](QColorDialog *dialog) {
            initial = dialog->currentColor();
            for (int i = 0; i < QColorDialog::customCount(); ++i)
                customs.insert(QColorDialog::customColor(i).rgb());
            dialog->setCurrentColor(QColor(200, 100, 50));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        const auto chosen = backend.ChooseColor(request);

        EXPECT_EQ(initial, QColor(10, 20, 30));
        EXPECT_EQ(customs, std::set<QRgb>{qRgb(0xFF, 0xFF, 0xFF)});
        EXPECT_EQ(chosen.has_value(), accept);
        if (chosen) {
            EXPECT_EQ(*chosen, (RgbColor{200, 100, 50}));
        }
    }
}

TEST_F(DialogBackendQtTest, FontDialogStartsFromTheRequestAndReturnsTheChoice)
{
    const FontChoice initial{u"DejaVu Sans"_s, 14, 700, false, true, false};
    QFont shown;
    WhenShown<QFontDialog>(&context, [&](QFontDialog *dialog) {
        shown = dialog->currentFont();
        QFont pick(u"DejaVu Serif"_s);
        pick.setPointSize(9);
        pick.setStrikeOut(true);
        dialog->setCurrentFont(pick);
        dialog->accept();
    });
    const auto chosen = backend.ChooseFont(initial);

    EXPECT_EQ(shown.family(), u"DejaVu Sans"_s);
    EXPECT_EQ(shown.pointSize(), 14);
    EXPECT_EQ(shown.weight(), QFont::Bold);
    EXPECT_TRUE(shown.underline());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->Family, u"DejaVu Serif"_s);
    EXPECT_DOUBLE_EQ(chosen->PointSize, 9);
    EXPECT_EQ(chosen->Weight, 400);
    EXPECT_FALSE(chosen->Underline);
    EXPECT_TRUE(chosen->StrikeOut);

    WhenShown<QFontDialog>(&context, [](QFontDialog *dialog) { dialog->reject(); });
    EXPECT_FALSE(backend.ChooseFont(initial).has_value());
}

TEST_F(DialogBackendQtTest, PrintDialogShowsThePagesAndCopiesAndReturnsTheChoice)
{
    PrintDialogRequest request;
    request.Copies = 2;
    request.FromPage = 3;
    request.ToPage = 5;
    request.MinPage = 1;
    request.MaxPage = 9;
    request.PageRangeSelected = true;

    std::map<QString, int> shown;
    WhenShown<QPrintDialog>(&context, [&](QPrintDialog *dialog) {
        for (auto *spin : dialog->findChildren<QSpinBox *>())
            shown[spin->objectName()] = spin->value();
        if (auto *copies = dialog->findChild<QSpinBox *>(u"copies"_s))
            copies->setValue(4);
        if (auto *to = dialog->findChild<QSpinBox *>(u"to"_s))
            to->setValue(4);
        dialog->accept();
    });
    const auto chosen = backend.ChoosePrinter(request);

    EXPECT_EQ(shown[u"from"_s], 3);
    EXPECT_EQ(shown[u"to"_s], 5);
    EXPECT_EQ(shown[u"copies"_s], 2);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (PrintChoice{4, 3, 4}));

    WhenShown<QPrintDialog>(&context, [](QPrintDialog *dialog) { dialog->reject(); });
    EXPECT_FALSE(backend.ChoosePrinter(request).has_value());
}

} // namespace
