// Qt's own texts follow the user's locale; the program's own do not.

#include "qt_translations.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

struct LocaleCase
{
    const char *Locale;
    bool Installed;
    const char *Cancel;   // the standard button
    const char *FileName; // the file dialog's label
};

class QtTranslationsTest : public ::testing::TestWithParam<LocaleCase>
{
};

TEST_P(QtTranslationsTest, QtsTextsFollowTheLocaleWhileInstalled)
{
    const LocaleCase &c = GetParam();
    // The locale is the case's alone: no list of languages from the
    // environment.
    const QByteArray languages = qgetenv("LANGUAGE");
    qunsetenv("LANGUAGE");
    const auto restore = qScopeGuard([&languages] {
        if (!languages.isEmpty())
            qputenv("LANGUAGE", languages);
    });
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto fileName = [] { return QCoreApplication::translate("QFileDialog", "File &name:"); };
    {
        const QtTranslations translations{QLocale(QString::fromLatin1(c.Locale))};
        EXPECT_EQ(translations.Installed(), c.Installed);
        EXPECT_EQ(cancel(), QString::fromUtf8(c.Cancel));
        EXPECT_EQ(fileName(), QString::fromUtf8(c.FileName));
        // Texts Qt has no catalogue entry for (the program's own) stay as written.
        EXPECT_EQ(QCoreApplication::translate("frmMain", "&Play"), QStringLiteral("&Play"));
    }
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, QtTranslationsTest,
    ::testing::Values(LocaleCase{"de_DE", true, "Abbrechen", "Datei&name:"},
                      LocaleCase{"fr_FR", true, "Annuler", "&Nom de fichier :"},
                      LocaleCase{"ja_JP", true, "キャンセル", "ファイル名(&N):"},
                      // No catalogue for Zulu: Qt's English stays.
                      LocaleCase{"zu_ZA", false, "Cancel", "File &name:"},
                      // English is Qt's own: nothing is loaded.
                      LocaleCase{"en_GB", false, "Cancel", "File &name:"}));

} // namespace
