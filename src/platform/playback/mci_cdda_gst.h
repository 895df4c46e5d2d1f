#pragma once
// MciCddaGst: the CD audio device that plays by digital extraction: the
// disc's samples are read through GStreamer's CD source (cdiocddasrc, from
// gst-plugins-ugly) into the program's audio sink (see gst_setup.h), so a
// drive without an analog audio cable still sounds.
//
// Commands, answers and errors are MciCdDevice's (mci_cd_device.h); this
// class only plays:
// - OPEN without GStreamer's CD source installed: ERR_CANNOT_LOAD_DRIVER.
// - PLAY builds a pipeline that reads the disc's audio tracks as one stream
//   from FROM to TO (or the end of the disc's audio) and returns once it is
//   started, not played: a play from a data track, or a pipeline that does
//   not start: ERR_HARDWARE.
// - STATUS_POSITION, while the disc plays, is where the sink has got to
//   (what was heard, not what was read); it never goes back before FROM nor
//   past TO. At TO, or when the pipeline tells of its end, the play is over
//   and the disc stays at TO: the lead-out after the last audio track.
// - A pipeline that fails while it plays stops the disc where it was; the
//   next STATUS_POSITION, STOP or PLAY fails once with ERR_HARDWARE.
// - Unless the audio output went away (a sound server killed or restarting,
//   its sink unloaded; judged as MediaPlayerGst judges it): the disc then
//   holds its position without a pipeline, AudioOutputWatch waits for the
//   output, and the play goes on from there once it is back. A PLAY that
//   meets no output succeeds and waits the same way. An output that stays
//   away past the watch's limit fails as above.
// - STOP, a PLAY that only moves, SET_DOOR_OPEN and CLOSE end the pipeline
//   (NULL, released) and keep the position; a later PLAY builds a new one.
//
// Threads and idle cost: every call comes from the thread that made the
// device (CdDriveThread's), which runs an event loop. GStreamer's streaming
// threads hand the pipeline's end and errors to that thread
// as queued calls tagged with the play's serial number; a play that has
// been replaced or stopped ignores them. Between plays there is no
// pipeline, no GStreamer thread of this device and no timer: nothing wakes
// the process. While the output is awaited, a probe runs once a
// second. The sink is the one the media player uses, chosen at every
// PLAY.

#include "mci_cd_device.h"

class MciCddaGst : public MciCdDevice
{
public:
    // source: a drive's device path, or a disc image libcdio reads (.cue,
    // .toc, .nrg); empty for the system's default drive.
    explicit MciCddaGst(const QString &source = {});

protected:
    std::unique_ptr<Player> NewPlayer(const Drive &drive, uint32_t &error) override;
};
