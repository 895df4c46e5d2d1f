#pragma once
// Disclaimer: the disclaimer window as a form model. It belongs to the main
// form (its QObject parent), which creates it when first shown and loads it
// again when it is shown after being closed; CloseForms unloads it with the
// program. The view shows Text() in an editable box; edits stay in the view
// and are lost when the window closes. Main thread only.

#include "app/command_button.h"
#include "app/form.h"

#include <QString>

class Disclaimer : public Form
{
    Q_OBJECT
public:
    explicit Disclaimer(QObject *parent = nullptr);

    // Loads the window (hidden until Show()) and announces it, so a view is made.
    void Load();

    // The disclaimer: lines of at most 49 characters, each ended by CR LF,
    // an empty line between paragraphs.
    static QString Text();

    const CommandButton Command1; // "OK", the default button: closes the window

    // A key pressed anywhere in the window, before its controls see it
    // (KeyCode a Windows virtual-key code): Escape (27) closes the window.
    void Form_KeyDown(int KeyCode, int Shift);
};
