#pragma once
// Mixer: the master output volume of the sound server (its default sink), or
// of the sound card's "Master" control when no server exists.
//
// No call blocks for more than about 2 s: a server that does not answer in
// time counts as no mixer. Values run from 0 to the control's maximum; one
// value stands for every channel. Main thread only.
//
// Changes made elsewhere (another program, the desktop's volume keys, a new
// default sink) reach the listener on the main thread, from the event loop,
// never from inside a call of this interface. A change that only echoes this
// mixer's own Write() need not be told.

#include <optional>

class Mixer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The control now holds value (0 to the maximum), set by someone else.
        virtual void VolumeChanged(unsigned value) = 0;
    };

    virtual ~Mixer() = default;
    // Opens mixer device 0; false when there is none.
    virtual bool Open() = 0;
    // Finds the master volume control of the speakers; false when there is
    // none. *maximum receives the control's largest value (its least is 0).
    virtual bool FindMasterVolume(unsigned *maximum) = 0;
    // The control's current value; nothing when it cannot be read.
    virtual std::optional<unsigned> Read() = 0;
    // Sets the control; false when it could not be set.
    virtual bool Write(unsigned value) = 0;
    // Who is told of changes made elsewhere; null: nobody. Not owned. A mixer
    // that cannot watch tells nothing.
    virtual void SetListener(Listener *listener) { (void)listener; }
};
