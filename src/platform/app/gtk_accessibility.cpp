#include "gtk_accessibility.h"

#include <QByteArray>
#include <QtGlobal>

namespace GtkAccessibility {

bool KeepBridgeOffForStart()
{
    if (qEnvironmentVariableIsSet("NO_AT_BRIDGE"))
        return false;
    return qputenv("NO_AT_BRIDGE", QByteArrayLiteral("1"));
}

void EndStart(bool setHere)
{
    if (setHere)
        qunsetenv("NO_AT_BRIDGE");
}

} // namespace GtkAccessibility
