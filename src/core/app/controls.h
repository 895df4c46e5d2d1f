#pragma once
// The plain control objects that the form models are made of. Each holds the
// state a view draws and announces every change with changed(); views bind to
// them both ways but never decide anything themselves. Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A menu item, a separator (caption "-") or a submenu (an item with children).
// Click() runs the item's handler whether or not the item is enabled: the
// menu system checks the enabled state before it calls Click(), other entry
// points (toolbar, keys) deliberately do not.
class MenuItem : public QObject
{
    Q_OBJECT
public:
    MenuItem(const QString &name, const QString &caption, QObject *parent = nullptr);

    const QString &Name() const { return m_name; }
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    // An option that is on or off (shown with a check mark, checked or not),
    // as against a command. Set once when the menu is built.
    bool Checkable() const { return m_checkable; }
    void SetCheckable(bool checkable) { m_checkable = checkable; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    const QString &Tag() const { return m_tag; }
    void SetTag(const QString &tag);
    // Portable key sequence text such as "Ctrl+N" or "F2"; empty for none.
    const QString &Shortcut() const { return m_shortcut; }
    void SetShortcut(const QString &shortcut) { m_shortcut = shortcut; }

    bool IsSeparator() const { return m_caption == QStringLiteral("-"); }

    // The caption as a screen reader says it: without the access-key marker
    // ("&&" stays one "&") and without the key hint after a tab.
    QString SpokenCaption() const;
    // The key that runs the item: its shortcut, else the hint after the
    // caption's tab ("Alt+P" of "Pa&use\tAlt+P"); empty when it has neither.
    QString KeyText() const;

    // Children of a menu, in display order. The item owns none of them: every
    // item of a form is owned by the form.
    const std::vector<MenuItem *> &Items() const { return m_items; }
    void AddItem(MenuItem *item) { m_items.push_back(item); }

    void SetHandler(std::function<void()> handler) { m_handler = std::move(handler); }
    void Click();

Q_SIGNALS:
    void changed();
    void clicked();

private:
    QString m_name;
    QString m_caption;
    QString m_tag;
    QString m_shortcut;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_checkable = false;
    bool m_visible = true;
    std::vector<MenuItem *> m_items;
    std::function<void()> m_handler;
};

// A label: a caption and nothing else the core decides.
class Label : public QObject
{
    Q_OBJECT
public:
    explicit Label(const QString &name, QObject *parent = nullptr);
    const QString &Name() const { return m_name; }
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

Q_SIGNALS:
    void changed();

private:
    QString m_name;
    QString m_caption;
};

// A horizontal slider with a range, a value and an enabled state. A change of
// the value, also one made by the program, is announced by valueChanged().
class Slider : public QObject
{
    Q_OBJECT
public:
    explicit Slider(const QString &name, QObject *parent = nullptr);
    const QString &Name() const { return m_name; }
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    void SetRange(int min, int max);
    int Value() const { return m_value; }
    void SetValue(int value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    const QString &ToolTipText() const { return m_toolTip; }
    void SetToolTipText(const QString &text);

Q_SIGNALS:
    void changed();
    void valueChanged(int value);

private:
    QString m_name;
    QString m_toolTip;
    int m_min = 0;
    int m_max = 10;
    int m_value = 0;
    bool m_enabled = true;
};

// A timer's settings. The form's owner runs the real clock; the core only
// decides the interval and whether it runs.
class Timer : public QObject
{
    Q_OBJECT
public:
    Timer(const QString &name, int interval, QObject *parent = nullptr);
    const QString &Name() const { return m_name; }
    int Interval() const { return m_interval; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // The owner's clock calls this at every interval while the timer is enabled.
    void Tick()
    {
        if (m_enabled)
            Q_EMIT ticked();
    }

Q_SIGNALS:
    void changed();
    void ticked();

private:
    QString m_name;
    int m_interval;
    bool m_enabled = false;
};

// A toolbar: buttons identified by key, each with a tool tip and a picture key.
// The form handles ButtonClick; the view only reports which button was pressed.
class Toolbar : public QObject
{
    Q_OBJECT
public:
    struct Button
    {
        QString Key;
        QString Description;
        QString ToolTipText;
        QString Image; // key of the picture in the image list; empty until set
        bool IsSeparator = false;
    };

    explicit Toolbar(const QString &name, QObject *parent = nullptr);
    const QString &Name() const { return m_name; }
    const std::vector<Button> &Buttons() const { return m_buttons; }
    void AddButton(const Button &button) { m_buttons.push_back(button); }
    // Gives every button whose key names a picture of ImageKeys that picture.
    void SetImages(const QStringList &ImageKeys);
    int Width() const { return m_width; }
    void SetWidth(int width);

Q_SIGNALS:
    void changed();

private:
    QString m_name;
    std::vector<Button> m_buttons;
    int m_width = 0;
};
