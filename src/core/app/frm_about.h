#pragma once
// frmAbout: the About box as a form model. It belongs to the main form (its
// QObject parent), which creates it when first shown and loads it again when
// it is shown after being closed; CloseForms unloads it with the program.
//
// Its address labels and picture run the main form's Mail and web commands;
// Command2 starts the system information program named in the registry.
// Main thread only.

#include "app/command_button.h"
#include "app/controls.h"
#include "app/form.h"

#include <QString>

class frmMain;

class frmAbout : public Form
{
    Q_OBJECT
public:
    // `main` must outlive the box; the Help menu makes it the box's parent.
    explicit frmAbout(frmMain &main, QObject *parent = nullptr);

    // Loads the box (hidden until Show()) and announces it, so a view is made.
    void Load();

    Label *Label1;                // "Version:  3.7"
    Label *Label11;               // "Web:"
    Label *Label8;                // the maker's web site
    Label *Label12;               // "Email:"
    Label *Label10;               // the maker's mail address
    const CommandButton Command1; // "&Okay": closes the box
    const CommandButton Command2; // "&System Info"

    void Label8_Click();
    void Label10_Click();
    void Image3_Click();
    // A key pressed in the box (Windows virtual-key code; Shift 1, Ctrl 2,
    // Alt 4): Escape, whatever the modifiers, closes it as Okay does; other
    // keys do nothing here.
    void Form_KeyDown(int KeyCode, int Shift);

    // Starts the system information program: the command line stored as
    // "PATH" of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO, or
    // else "<folder>/MSINFO32.EXE" where <folder> is "MSINFO" of
    // HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools Location, when that
    // file exists. The folder is joined with '/' (a Linux folder) and the path
    // quoted, so a folder with blanks still names one program. Nothing is
    // reported when no program is found or it does not start.
    void StartSysInfo();

    // Reads a string value of the main form's registry. True when it was
    // read; then `value` holds its text (without a terminating NUL). A missing
    // key or value, a value that is not a string, one that does not fit the
    // 1024-character buffer, or no registry at all give false and an empty
    // `value`.
    bool GetKeyValue(unsigned KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                     QString &KeyVal) const;

private:
    frmMain &m_main;
};
