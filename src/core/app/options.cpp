// The Options menu: the check-mark options and the window's look.

#include "app/frm_main.h"

#include "app/mod_res_files.h"
#include "app/stay_on_top.h"
#include "dialogs/common_dialog.h"
#include "services/pictures.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kBackgroundImage = QStringLiteral("Background Image");

// The image dialog's file types, as the users of the program have always
// seen them (the odd "*gif" included).
const QString kImageFilter = QStringLiteral(
    "All Image Files|*.bmp;*.dib;*gif;*.jpg;*.jpe;*.jpeg;*.wmf;*.emf;*.ico;*.cur;*.rle;*.tif;"
    "*.tiff;*.pcx;*.dcx;*.pcd;*.fpx;*.efx;*.psd;*.png;*.tga;*.eps;*.ras;*.wpg;*.pct;*.cmp;*.mac;"
    "*.img;*.msp;*.cal;*.gem;*.fax;*.ica;*.fxs;*.fax;*.dat;*.awd;*.mda;*.vda;*.wfx|CALS|*.cal|"
    "Compuserve PNG|*.png|Raw FAX|*.fax|EPS Raster|*.eps|EXIF|*.exf;*.exif|Kodak FlashPix|*.fpx|"
    "GEM Image|*.gem;*.img|Compuserve GIF|*.gif|IOCA|*.ica;*.ioca|Macintosh PICT|*.pic;*.pct;"
    "*.pict|MacPaint|*.mac|Microsoft FAX|*.awd|Microsoft Paint|*.msp|OS/2 BMP|*.bmp|Paintbrush|"
    "*.pcx|Adobe PhotoShop|*.psd|Sun Raster|*.ras|Targa|*.tga|TIFF|*.tif;*.tiff|Windows BMP|"
    "*.bmp|Winfax|*.wfx|Windows Metafile|*.wmf|WordPerfect Raster|*.wpg|Windows Icon|*.ico|"
    "Windows Cursor|*.cur|LEAD|*.cmp");

} // namespace

// These three only flip their check mark; their effect is read where it
// matters (the sequencer, start-up).
void frmMain::mnuRandomPlay_Click()
{
    mnuRandomPlay->SetChecked(!mnuRandomPlay->Checked());
}

void frmMain::LoopMenu_Click()
{
    LoopMenu->SetChecked(!LoopMenu->Checked());
}

void frmMain::AutoLoadMenu_Click()
{
    AutoLoadMenu->SetChecked(!AutoLoadMenu->Checked());
}

void frmMain::OntopMenu_Click()
{
    if (OntopMenu->Checked()) {
        StayOnTopBas::NotOnTop(*this);
        OntopMenu->SetChecked(false);
    } else {
        StayOnTopBas::StayOnTop(*this);
        OntopMenu->SetChecked(true);
    }
}

void frmMain::VertScrollMenu_Click()
{
    if (VertScrollMenu->Checked()) {
        VertScrollMenu->SetChecked(false);
        List1->SetHorizontalExtent(0);
    } else {
        VertScrollMenu->SetChecked(true);
        SetListExtent();
    }
}

QString frmMain::DefaultBackgroundPath() const
{
    QString folder = BackgroundFolder;
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("background.jpg"));
}

void frmMain::SetImage1Picture(int handle)
{
    if (handle != Image1Picture && m_services.PicturesService)
        m_services.PicturesService->Release(Image1Picture);
    Image1Picture = handle;
    Q_EMIT changed();
}

// Rewritten at every start, so the default always shows this program's own
// picture. A failure is ignored: the picture then comes from whatever file
// the stored path names.
void frmMain::WriteDefaultBackground()
{
    ModResFiles::ExtractResFile(m_services.PicturesService, ModResFiles::BackgroundResId,
                                ModResFiles::BackgroundResType, DefaultBackgroundPath());
}

void frmMain::ReadBackgroundImageSetting()
{
    const QString path = ReadSetting(AppTitle(), kBackgroundImage, DefaultBackgroundPath());
    if (path.isEmpty() || !m_services.PicturesService)
        return;
    // A picture that does not load leaves the window without one.
    if (const int handle = m_services.PicturesService->Load(path))
        SetImage1Picture(handle);
}

void frmMain::SetBackImgMenu_Click()
{
    if (!m_backgroundDialog)
        m_backgroundDialog = NewDialog();
    clsCommonDialog &dialog = *m_backgroundDialog;
    dialog.DialogTitle = QStringLiteral("Browse for Image...");
    dialog.Filter = kImageFilter;
    dialog.FileName = ReadSetting(AppTitle(), kBackgroundImage, QString());
    // The folder a user keeps pictures under, as a drive's root was.
    dialog.InitDir = QDir::homePath();
    dialog.ShowOpen();

    // A cancelled dialog still holds the stored name, which is taken again.
    if (dialog.FileName.isEmpty()) {
        WriteSetting(AppTitle(), kBackgroundImage, QString());
        return;
    }
    // A file that does not load keeps the picture on screen; its name is
    // stored all the same.
    if (m_services.PicturesService) {
        if (const int handle = m_services.PicturesService->Load(dialog.FileName))
            SetImage1Picture(handle);
    }
    WriteSetting(AppTitle(), kBackgroundImage, dialog.FileName);
}

void frmMain::ClearBackImgMenu_Click()
{
    SetImage1Picture(0);
    WriteSetting(AppTitle(), kBackgroundImage, QString());
}

void frmMain::SetBackColorMenu_Click()
{
    const std::unique_ptr<clsCommonDialog> dialog = NewDialog();
    dialog->CancelError = true;
    dialog->Color = BackColor();
    dialog->Flags = 3; // start from Color, with the colour mixer shown
    try {
        dialog->ShowColor();
    } catch (const RuntimeError &) {
        // Only a cancel is raised: nothing changes.
        return;
    }
    SetBackColor(dialog->Color);
    WriteSetting(AppTitle(), QStringLiteral("Background Color"), QString::number(dialog->Color));
}

void frmMain::SetListExtent()
{
    const int widest =
        m_services.PicturesService ? m_services.PicturesService->WidestText(List1->Items()) : 0;
    List1->SetHorizontalExtent(widest + 20);
}
