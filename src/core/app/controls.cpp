#include "app/controls.h"

MenuItem::MenuItem(const QString &name, const QString &caption, QObject *parent)
    : QObject(parent), m_name(name), m_caption(caption)
{
    setObjectName(name);
}

void MenuItem::SetCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    Q_EMIT changed();
}

QString MenuItem::SpokenCaption() const
{
    const QString shown = m_caption.section(QLatin1Char('\t'), 0, 0);
    QString spoken;
    spoken.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('&')) {
            // "&&" is a literal ampersand; a single one only marks the key.
            if (i + 1 < shown.size() && shown[i + 1] == QLatin1Char('&'))
                spoken += shown[++i];
            continue;
        }
        spoken += shown[i];
    }
    return spoken.trimmed();
}

QString MenuItem::KeyText() const
{
    if (!m_shortcut.isEmpty())
        return m_shortcut;
    const qsizetype tab = m_caption.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : m_caption.mid(tab + 1).trimmed();
}

void MenuItem::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

void MenuItem::SetChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    Q_EMIT changed();
}

void MenuItem::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

void MenuItem::SetTag(const QString &tag)
{
    m_tag = tag;
}

void MenuItem::Click()
{
    Q_EMIT clicked();
    if (m_handler)
        m_handler();
}

Label::Label(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

void Label::SetCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    Q_EMIT changed();
}

Slider::Slider(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

void Slider::SetRange(int min, int max)
{
    m_min = min;
    m_max = max;
    Q_EMIT changed();
    SetValue(qBound(m_min, m_value, m_max));
}

void Slider::SetValue(int value)
{
    value = qBound(m_min, value, m_max);
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT changed();
    Q_EMIT valueChanged(value);
}

void Slider::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

void Slider::SetToolTipText(const QString &text)
{
    m_toolTip = text;
    Q_EMIT changed();
}

Timer::Timer(const QString &name, int interval, QObject *parent)
    : QObject(parent), m_name(name), m_interval(interval)
{
    setObjectName(name);
}

void Timer::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

Toolbar::Toolbar(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

void Toolbar::SetImages(const QStringList &ImageKeys)
{
    for (Button &button : m_buttons) {
        if (!button.IsSeparator && ImageKeys.contains(button.Key))
            button.Image = button.Key;
    }
    Q_EMIT changed();
}

void Toolbar::SetWidth(int width)
{
    m_width = width;
    Q_EMIT changed();
}
