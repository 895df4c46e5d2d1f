#include "app/settings_reg.h"

#include "app/frm_main.h"
#include "services/message_boxes.h"
#include "services/registry.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace SettingsReg_ {

namespace {

// DeleteRegistryKey's state, shared by its nested calls.
QStringList KeysToDelete; // every key of the branch, each after its parent
int Depth = 0;            // nesting of the running calls; 0: none runs
bool Failed = false;      // the failure mark

// The enumeration's name buffer, in characters, its terminating one included:
// a longer name ends the enumeration as an error would.
constexpr qsizetype NameBufferSize = 512;

bool Fail(MessageBoxes &Boxes, const QString &FirstHalf, const QString &SecondHalf, bool Quiet)
{
    if (!Quiet) {
        MessageBoxRequest request;
        request.Text = FirstHalf + SecondHalf;
        request.Caption = frmMain::AppTitle();
        request.Icon = MsgIcon::Warning;
        request.Buttons = MsgButtons::Ok;
        request.DefaultButton = 0;
        request.Foreground = true;
        request.SystemModal = true;
        Boxes.Show(request);
    }
    return false;
}

QString UpToNul(const QString &Text)
{
    const qsizetype nul = Text.indexOf(QChar(0));
    return nul < 0 ? Text : Text.left(nul);
}

} // namespace

bool SaveRegistryString(Registry &Reg, MessageBoxes &Boxes, unsigned Root, const QString &KeyPath,
                        const QString &ValueName, const QString &Text, bool Quiet)
{
    // WriteString creates the key and every missing level, as opening it with
    // "create" does.
    if (Reg.WriteString(Root, KeyPath, ValueName, Text))
        return true;
    return Fail(Boxes, u"An error occurred attempting to save "_s,
                u"a setting to the Windows Registry."_s, Quiet);
}

bool DeleteRegistryValue(Registry &Reg, MessageBoxes &Boxes, unsigned Root, const QString &KeyPath,
                         const QString &ValueName, bool Quiet)
{
    if (Reg.KeyExists(Root, KeyPath) && Reg.DeleteValue(Root, KeyPath, ValueName))
        return true;
    return Fail(Boxes, u"An error occurred attempting to delete "_s,
                u"a setting from the Windows Registry."_s, Quiet);
}

bool DeleteRegistryKey(Registry &Reg, MessageBoxes &Boxes, unsigned Root, const QString &KeyPath,
                       bool Quiet)
{
    // 1. The outermost call starts a new list.
    const bool outermost = Depth == 0;
    if (outermost) {
        KeysToDelete = QStringList{KeyPath};
        Failed = false;
        Depth = 0;
    }

    // 2-3. Open the key and collect its direct subkeys.
    ++Depth;
    QStringList children;
    const std::optional<QStringList> subKeys = Reg.SubKeys(Root, KeyPath);
    if (!subKeys) {
        Failed = true;
    } else {
        for (const QString &name : *subKeys) {
            if (name.size() >= NameBufferSize)
                break;
            const QString child = KeyPath + u'\\' + UpToNul(name);
            KeysToDelete += child;
            children += child;
        }
    }

    // 4. Each child's branch, in enumeration order, until one fails.
    for (const QString &child : children) {
        DeleteRegistryKey(Reg, Boxes, Root, child, Quiet);
        if (Failed)
            break;
    }

    // 5. Inner calls end here; their result is ignored.
    --Depth;
    if (!outermost)
        return !Failed;

    // 6. Delete from the last collected key to the first: children first.
    if (!Failed) {
        for (qsizetype i = KeysToDelete.size() - 1; i >= 0; --i) {
            const QString &key = KeysToDelete[i];
            if (!Reg.KeyExists(Root, key) || !Reg.DeleteKey(Root, key)) {
                Failed = true;
                break;
            }
        }
    }
    KeysToDelete.clear();

    // 7. The result, and the message on failure.
    if (!Failed)
        return true;
    return Fail(Boxes, u"An error occurred attempting to delete "_s,
                u"a key from the Windows Registry."_s, Quiet);
}

} // namespace SettingsReg_
