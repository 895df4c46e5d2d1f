#pragma once
// CommandButton: a push button of a form: its name, its caption ("&" marks
// the access key) and what a click does. Main thread only.

#include <QString>

#include <functional>
#include <utility>

class CommandButton
{
public:
    CommandButton(const QString &name, const QString &caption, std::function<void()> handler)
        : m_name(name), m_caption(caption), m_handler(std::move(handler))
    {}

    const QString &Name() const { return m_name; }
    const QString &Caption() const { return m_caption; }
    void Click() const
    {
        if (m_handler)
            m_handler();
    }

private:
    QString m_name;
    QString m_caption;
    std::function<void()> m_handler;
};
