#include "accessible_factories.h"

#include "address_link.h"
#include "menu_item_accessible.h"

#include <QAccessible>

namespace AccessibleFactories {

void Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&MenuItemAccessible::Factory);
    QAccessible::installFactory(&AddressLink::Factory);
}

} // namespace AccessibleFactories
