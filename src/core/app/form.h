#pragma once
// Form: a top-level window of the program as the core sees it: a name, the
// window's own state, and the loaded/unloaded life cycle. A view shows it and
// follows changed(); when unloaded() fires the view closes for good.
//
// Loaded forms are listed in modApplication::Forms() in the order they were
// loaded. Main thread only.

#include <QObject>
#include <QString>

#include <cstdint>

class Form : public QObject
{
    Q_OBJECT
public:
    explicit Form(const QString &name, QObject *parent = nullptr);
    ~Form() override;

    const QString &Name() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }

    // Asks the form to unload. Returns true when it unloaded (or was not
    // loaded), false when it stayed open because the unload was cancelled.
    virtual bool UnloadForm();

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Visible() const { return m_visible; }
    void Show();
    void Hide();
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Outer size in pixels.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetSize(int width, int height);
    // The view reports sizes the user or the window manager gave the window.
    void ReportSize(int width, int height);
    enum class WindowStateKind
    {
        Normal,
        Minimized,
        Maximized
    };
    WindowStateKind WindowState() const { return m_windowState; }
    void SetWindowState(WindowStateKind state);
    // Kept above other programs' windows.
    bool TopMost() const { return m_topMost; }
    void SetTopMost(bool topMost);
    // Background colour as 0x00BBGGRR; a negative value is a system colour
    // (0x80000000 | index), as the window's design colour is.
    int32_t BackColor() const { return m_backColor; }
    void SetBackColor(int32_t color);
    // Whether files dropped from the file manager are taken.
    bool AcceptDrops() const { return m_acceptDrops; }
    void SetAcceptDrops(bool accept);
    // Asks the view to raise the window and give it the focus.
    void BringToFront() { Q_EMIT frontRequested(); }

Q_SIGNALS:
    void changed();
    void frontRequested();
    void unloaded();

protected:
    // Adds the form to the loaded forms.
    void MarkLoaded();
    // Takes it out again and tells the views.
    void MarkUnloaded();

private:
    QString m_name;
    QString m_caption;
    bool m_loaded = false;
    bool m_visible = false;
    bool m_enabled = true;
    int m_width = 0;
    int m_height = 0;
    WindowStateKind m_windowState = WindowStateKind::Normal;
    bool m_topMost = false;
    bool m_acceptDrops = false;
    int32_t m_backColor = static_cast<int32_t>(0x8000000F); // the button-face colour
};
