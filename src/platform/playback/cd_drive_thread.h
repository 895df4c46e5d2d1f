#pragma once
// CdDriveThread: runs a CD device (MciDevice) on a thread of its own, so
// that no wait of the drive holds up the window: a disc spinning up, a table
// of contents read from a slow drive, a play that reaches a stopped sound
// server.
//
// The device is made by the factory on its thread at the first command; the
// thread starts then, so a start of the program pays for neither. Commands
// reach the device in the order they were sent.
//
// SendCommand() and ErrorText() wait for the device's answer in a nested
// event loop: the window repaints and every command acts meanwhile, and a
// call may come in from inside the wait (CCD keeps its routines apart). A
// call made inside a wait is answered after the call it waits behind.
//
// A device that does not answer within the limit is taken as hung: that
// call, and every later one until the device has answered again, fails at
// once with ERR_HARDWARE (its text the device's own when it has answered one,
// else a fixed one). So a stuck drive costs one limit, never a hang of Exit.
//
// When destroyed, the device is destroyed on its thread, which is given a
// few seconds to end; one stuck in the drive is left to the end of the
// process rather than hold up its exit.
//
// Main thread only.

#include "services/mci_device.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QThread;

class CdDriveThread : public MciDevice
{
public:
    using Factory = std::function<std::unique_ptr<MciDevice>()>;

    explicit CdDriveThread(Factory make,
                           std::chrono::milliseconds limit = std::chrono::seconds(10));
    ~CdDriveThread() override;
    CdDriveThread(const CdDriveThread &) = delete;
    CdDriveThread &operator=(const CdDriveThread &) = delete;

    uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                         MciParams &params) override;
    QString ErrorText(uint32_t error) const override;

private:
    struct Engine;

    void ensureEngine() const;
    // Runs job on the device's thread and waits for it; false when the
    // device is hung (then or already).
    bool call(const std::function<void(MciDevice *)> &job) const;

    Factory m_make;
    std::chrono::milliseconds m_limit;
    // Shared with the device's thread, which may outlive this object.
    std::shared_ptr<Engine> m_engine;
    mutable QThread *m_thread = nullptr;
    // Receives the device's answers on the main thread.
    mutable QObject m_receiver;
};
