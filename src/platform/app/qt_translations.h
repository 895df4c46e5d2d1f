#pragma once
// Qt's own texts (the file, colour and font dialogs, the standard buttons) in
// the user's language: Qt's "qtbase" catalogue for a locale, installed into
// the application for as long as this object lives. The program's own texts
// are not translated. Main thread; make it after the QCoreApplication and
// before the first widget.

#include <QLocale>
#include <QTranslator>

class QtTranslations
{
public:
    // Loads from Qt's translations folder; a locale without a catalogue
    // leaves Qt's English texts.
    explicit QtTranslations(const QLocale &locale = QLocale::system());
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Whether a catalogue for the locale was found and installed.
    bool Installed() const { return m_installed; }

private:
    QTranslator m_translator;
    bool m_installed = false;
};
