#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QtTranslations::QtTranslations(const QLocale &locale)
{
    // Qt's texts are English already: nothing to load, and nothing of the
    // catalogue machinery paged in at start.
    const QLocale::Language language = locale.language();
    if ((language == QLocale::C || language == QLocale::English) &&
        qEnvironmentVariableIsEmpty("LANGUAGE"))
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The locale's UI languages in order (LANGUAGE, then LANG), each tried
    // from its full name down to the bare language.
    if (m_translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        m_installed = QCoreApplication::installTranslator(&m_translator);
}

QtTranslations::~QtTranslations()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}
