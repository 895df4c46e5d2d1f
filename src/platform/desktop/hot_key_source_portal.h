#pragma once
// HotKeySourcePortal: hot keys as global shortcuts of the desktop portal
// (org.freedesktop.portal.GlobalShortcuts), for Wayland sessions, where no
// program may grab keys itself.
//
// Keys. Start() takes Windows virtual-key codes: letters, digits, Space, F1
// to F24 and the numeric keypad's digits, +, -, *, / and decimal point. Each
// becomes one shortcut "cantorix-<key>" (cantorix-R, cantorix-Space,
// cantorix-KP_Add ...) whose preferred trigger is Ctrl+Alt and the key's XKB
// name ("CTRL+ALT+r", "CTRL+ALT+space", "CTRL+ALT+KP_Add"). Which keys really
// trigger it is the desktop's choice: the user may move them, and a key that
// another program holds may be given to nobody.
//
// Session. Start() returns at once, with the codes it asked the portal for;
// everything else is asynchronous. It first reads the interface's version
// (so a desktop without it is found out), then calls CreateSession with the
// shortcuts in its options, which is where KDE's portal (5.27) binds them and
// lists them in its answer. A portal whose answer lists no shortcuts (newer
// ones drop that option) gets BindShortcuts as well; KDE 5.27 is never sent
// it: there it binds nothing and opens System Settings at every start. The
// session's token is always "cantorix", which KDE uses as the name of the
// program's set of shortcuts: every run finds its own keys again instead of
// competing with the last one's.
//
// Off. When there is no session bus, or no portal with GlobalShortcuts
// answers within a few seconds, the source stays off for its life and later
// Start() calls return nothing. An error reply or a refusal (a response other
// than 0) leaves the hot keys off until the next Start(). A shortcut that the
// portal leaves out of its list, or later moves to other keys
// (ShortcutsChanged), is reported; the others work on.
//
// Messages. Each reason for a hot key or all hot keys being off, and each
// move of a key by the desktop, is written to standard error once in the life
// of the source, as one line starting with "cantorix: ". No box is shown.
//
// Delivery. Activated signals of the current session, once it is set up,
// for a shortcut asked for are reported to the listener on the main thread, one at a time: those
// that arrive while the listener runs (in a modal box's event loop, say)
// wait until it returns. The listener may call Stop() or delete the source.
//
// Stop() closes the session (org.freedesktop.portal.Session.Close, also for
// a session still being made); no press is reported after it. The destructor
// stops.
//
// Main thread only; the listener is not owned and may be null.

#include "key_press_queue.h"
#include "services/hot_key_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <map>
#include <set>
#include <vector>

class HotKeySourcePortal final : public QObject, public HotKeySource
{
    Q_OBJECT
public:
    explicit HotKeySourcePortal(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                QObject *parent = nullptr);
    ~HotKeySourcePortal() override;

    HotKeySourcePortal(const HotKeySourcePortal &) = delete;
    HotKeySourcePortal &operator=(const HotKeySourcePortal &) = delete;

    void SetListener(Listener *listener) override;
    std::vector<int> Start(const std::vector<int> &virtualKeyCodes) override;
    void Stop() override;

private Q_SLOTS:
    void onResponse(const QDBusMessage &signal);
    void onActivated(const QDBusMessage &signal);
    void onShortcutsChanged(const QDBusMessage &signal);

private:
    enum class Step
    {
        Idle,
        Checking, // reading the interface's version
        Creating, // CreateSession sent, its Response awaited
        Binding,  // BindShortcuts sent, its Response awaited
        Running,
    };
    enum class RequestKind
    {
        Create,
        Bind,
    };
    struct Request
    {
        RequestKind kind;
        unsigned generation; // m_generation when it was sent
    };

    void checkPortal();
    void createSession();
    bool creating(bool current) const; // a CreateSession of this Start, or of an earlier one
    void createWhenFree();
    void bindShortcuts();
    void sendRequest(const QString &method, const QVariantList &arguments, const QString &token,
                     RequestKind kind);
    void expectResponse(const QString &requestPath, Request request);
    void forgetResponse(const QString &requestPath);
    void takeBoundList(const QVariant &shortcuts);
    void closeSession(const QString &sessionPath);
    void giveUp(const QString &reason);
    void switchOff(const QString &reason);
    void reportOnce(const QString &key, const QString &text);
    QString newHandleToken();

    QDBusConnection m_bus;
    Listener *m_listener = nullptr;

    bool m_off = false;           // no bus, or no portal with global shortcuts
    bool m_portalChecked = false; // the version was read once
    bool m_subscribed = false;    // to Activated and ShortcutsChanged
    Step m_step = Step::Idle;
    unsigned m_generation = 0;             // bumped by Start and Stop; late replies compare it
    std::vector<int> m_wanted;             // codes asked for, each with a trigger
    QString m_sessionPath;                 // expected, then confirmed by the Response
    std::map<QString, Request> m_requests; // request path -> the call awaiting its Response
    std::map<QString, QString> m_triggers; // shortcut id -> the keys the desktop gave
    std::set<QString> m_reported;          // reasons already written out

    KeyPressQueue m_presses;
};
