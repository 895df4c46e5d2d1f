#include "desktop/associate_file_type.h"

#include "app/frm_main.h"
#include "app/settings_reg.h"
#include "services/file_type_publisher.h"
#include "services/registry.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace AssociateFileType_ {

namespace {

constexpr unsigned ClassesRoot = RegistryRoot::ClassesRoot;

// Only spaces count: a tab or a line break is text.
bool IsBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

// The command's first word must be the whole program path.
QString CommandWord(const QString &programPath)
{
    if (programPath.contains(u' '))
        return u'"' + programPath + u'"';
    return programPath;
}

// The class name as a MIME subtype token.
QString MimeToken(const QString &className)
{
    QString token = className.toLower();
    for (QChar &c : token) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' ||
                             u == u'.' || u == u'_' || u == u'+';
        if (!allowed)
            c = u'-';
    }
    return token;
}

} // namespace

bool AssociateFileType(const Context &context, const QString &FileExtension,
                       const QString &ClassName, const QString &ProgramPath,
                       const QString &Switches, const QString &IconFile, std::int32_t IconIndex,
                       const QString &TypeDescription, const QString &Verb,
                       const QString &VerbCaption, const QString &ContentType,
                       const QString &DdeMessage, const QString &DdeTopic, bool Quiet)
{
    Registry &reg = context.Reg;
    MessageBoxes &boxes = context.Boxes;
    const auto save = [&](const QString &key, const QString &name, const QString &text,
                          bool quiet) {
        return SettingsReg_::SaveRegistryString(reg, boxes, ClassesRoot, key, name, text, quiet);
    };

    if (IsBlank(FileExtension))
        return false;
    const QString extension = FileExtension.startsWith(u'.') ? FileExtension : u'.' + FileExtension;
    const QString className = IsBlank(ClassName) ? frmMain::AppTitle() : ClassName;
    QString programPath = ProgramPath;
    std::int32_t iconIndex = IconIndex;
    if (IsBlank(ProgramPath)) {
        programPath = context.RunningProgram;
        iconIndex = 0;
    }
    const QString switches = IsBlank(Switches) ? QString() : u' ' + Switches;
    QString iconText;
    if (IsBlank(IconFile))
        iconText = programPath + u',' + QString::number(iconIndex);
    else if (IconFile == u"1"_s)
        iconText = u"\"%1\""_s;
    else
        iconText = IconFile + u',' + QString::number(iconIndex);
    const QString verb = IsBlank(Verb) ? u"Open"_s : Verb;
    const QString verbKey = className + u"\\Shell\\"_s + verb;
    const QString ddeKey = className + u"\\Shell\\Open\\ddeexec"_s;

    if (!save(className, QString(), TypeDescription, Quiet))
        return false;
    save(className + u"\\DefaultIcon"_s, QString(), iconText, true);
    save(className + u"\\QuickView"_s, QString(), u"*"_s, true);
    if (!save(verbKey + u"\\Command"_s, QString(),
              CommandWord(programPath) + switches + u" \"%1\""_s, Quiet))
        return false;
    if (IsBlank(VerbCaption))
        SettingsReg_::DeleteRegistryValue(reg, boxes, ClassesRoot, verbKey, QString(), true);
    else
        save(verbKey, QString(), VerbCaption, true);
    if (IsBlank(DdeMessage)) {
        SettingsReg_::DeleteRegistryKey(reg, boxes, ClassesRoot, ddeKey + u"\\Application"_s, true);
        SettingsReg_::DeleteRegistryKey(reg, boxes, ClassesRoot, ddeKey + u"\\Topic"_s, true);
        SettingsReg_::DeleteRegistryKey(reg, boxes, ClassesRoot, ddeKey, true);
    } else {
        save(ddeKey, QString(), DdeMessage, true);
        save(ddeKey + u"\\Application"_s, QString(), frmMain::AppTitle(), true);
        save(ddeKey + u"\\Topic"_s, QString(), IsBlank(DdeTopic) ? u"System"_s : DdeTopic, true);
    }
    if (!save(extension, QString(), className, Quiet))
        return false;
    if (IsBlank(ContentType))
        SettingsReg_::DeleteRegistryValue(reg, boxes, ClassesRoot, extension, u"Content Type"_s,
                                          true);
    else
        save(extension, u"Content Type"_s, ContentType, true);
    reg.WriteProfileString(u"Extensions"_s, extension.mid(1), std::nullopt);

    // An entry without a program would start nothing.
    if (context.Publisher && !programPath.isEmpty()) {
        FileTypeRecord record;
        record.Extension = extension;
        record.MimeType = IsBlank(ContentType)
                              ? u"application/x-"_s + MimeToken(className) + u"-playlist"_s
                              : ContentType.trimmed();
        record.TypeDescription = TypeDescription;
        record.ApplicationName = className;
        record.ProgramPath = programPath;
        record.Switches = switches.trimmed();
        record.VerbCaption = IsBlank(VerbCaption) ? QString() : VerbCaption;
        context.Publisher->Publish(record);
    }
    return true;
}

} // namespace AssociateFileType_
