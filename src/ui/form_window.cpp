#include "form_window.h"

#include "app/form.h"

#include <utility>

namespace FormWindow {

void Bind(QWidget &window, Form &form, bool &closing, std::function<void()> sync)
{
    QObject::connect(&form, &Form::changed, &window, std::move(sync));
    QObject::connect(&form, &Form::frontRequested, &window, [&window] {
        window.raise();
        window.activateWindow();
    });
    QObject::connect(&form, &Form::unloaded, &window, [&window, &closing] {
        closing = true;
        window.close();
    });
}

void SyncVisibility(QWidget &window, const Form &form, bool closing)
{
    if (form.Visible() && !window.isVisible())
        window.show();
    else if (!form.Visible() && window.isVisible() && !closing)
        window.hide();
}

} // namespace FormWindow
