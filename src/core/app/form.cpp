#include "app/form.h"

#include "app/mod_application.h"

#include <algorithm>

Form::Form(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

Form::~Form()
{
    auto &forms = modApplication::Forms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

bool Form::UnloadForm()
{
    MarkUnloaded();
    return true;
}

void Form::SetCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    Q_EMIT changed();
}

void Form::Show()
{
    if (m_visible)
        return;
    m_visible = true;
    Q_EMIT changed();
}

void Form::Hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT changed();
}

void Form::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

void Form::SetSize(int width, int height)
{
    if (m_width == width && m_height == height)
        return;
    m_width = width;
    m_height = height;
    Q_EMIT changed();
}

void Form::ReportSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void Form::SetWindowState(WindowStateKind state)
{
    if (m_windowState == state)
        return;
    m_windowState = state;
    Q_EMIT changed();
}

void Form::SetTopMost(bool topMost)
{
    if (m_topMost == topMost)
        return;
    m_topMost = topMost;
    Q_EMIT changed();
}

void Form::SetBackColor(int32_t color)
{
    if (m_backColor == color)
        return;
    m_backColor = color;
    Q_EMIT changed();
}

void Form::SetAcceptDrops(bool accept)
{
    if (m_acceptDrops == accept)
        return;
    m_acceptDrops = accept;
    Q_EMIT changed();
}

void Form::MarkLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    modApplication::Forms().push_back(this);
}

void Form::MarkUnloaded()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    auto &forms = modApplication::Forms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    m_visible = false;
    Q_EMIT unloaded();
}
