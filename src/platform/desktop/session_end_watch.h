#pragma once
// SessionEndWatch: tells the program that the desktop session ends or that
// it was told to end, in the two ways Linux says so:
// - SIGTERM, SIGINT or SIGHUP (the session's processes are ended at logout,
//   a terminal closes, Ctrl+C). The handler only writes the signal's number
//   to a pipe; the main loop reads it and emits endNow(). A later signal
//   ends the process at once only when the orderly end has made no progress
//   for HungEndMs (it hangs); while it works (writing a long list to the
//   recovery file, say) later signals are ignored, so a second Ctrl+C or a
//   second TERM from a logout never loses what it is keeping.
// - the X session manager's request to save (Qt's commitDataRequest): the
//   handler set by SetSaveHandler runs with whether boxes may be shown, and
//   its false (the user kept the program) cancels the logout. The manager's
//   order to leave (Qt turns it into a Quit event for the application) is
//   reported as endNow() too, before Qt closes the windows: a manager may
//   send it without asking to save first. A manager that goes away (its
//   connection breaks) is a session end without leave to ask, endNow(),
//   where libICE would have ended the process with status 1; the dead
//   connection is quietened so nothing polls it again.
//
// One instance at a time, on the main thread; the signal actions are put
// back when it is destroyed.

#include <QObject>

#include <functional>

class QSessionManager;
class QSocketNotifier;

class SessionEndWatch : public QObject
{
    Q_OBJECT
public:
    explicit SessionEndWatch(QObject *parent = nullptr);
    ~SessionEndWatch() override;
    SessionEndWatch(const SessionEndWatch &) = delete;
    SessionEndWatch &operator=(const SessionEndWatch &) = delete;

    // mayAsk: the session manager lets the program put up boxes. Returns
    // false to keep the session (the user cancelled at a question).
    using SaveHandler = std::function<bool(bool mayAsk)>;
    void SetSaveHandler(SaveHandler handler) { m_save = std::move(handler); }

    // The signal that arrived last, or 0.
    int LastSignal() const { return m_lastSignal; }

    // How long the orderly end may go without progress before a later
    // signal ends the process.
    static constexpr int HungEndMs = 5000;
    // The orderly end has moved on (the first signal counts as such).
    static void NoteProgress();

Q_SIGNALS:
    // A termination signal arrived (once per signal, from the loop), or the
    // application is about to quit.
    void endNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReadSignal();
    void CommitData(QSessionManager &manager);

    QSocketNotifier *m_notifier = nullptr;
    SaveHandler m_save;
    int m_lastSignal = 0;
};
