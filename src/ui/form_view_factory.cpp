#include "form_view_factory.h"

#include "about_view.h"
#include "app/disclaimer.h"
#include "app/frm_about.h"
#include "app/mod_application.h"
#include "disclaimer_view.h"

FormViewFactory::FormViewFactory(QWidget *owner) : m_owner(owner)
{
    connect(&modApplication::Events(), &modApplication::FormEvents::formLoaded, this,
            [this](Form *form) { CreateView(form); });
}

QWidget *FormViewFactory::CreateView(Form *form)
{
    if (auto *about = qobject_cast<frmAbout *>(form))
        return new AboutView(*about, m_owner);
    if (auto *disclaimer = qobject_cast<Disclaimer *>(form))
        return new DisclaimerView(*disclaimer, m_owner);
    return nullptr;
}
