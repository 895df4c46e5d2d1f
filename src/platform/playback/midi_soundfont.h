#pragma once
// MIDI through GStreamer's FluidSynth decoder: the General MIDI soundfont it
// plays with. fluiddec looks only in $XDG_DATA_DIRS/sounds/sf2 and takes
// whatever font it meets first there; the player names one explicitly (see
// the .cpp), so MIDI sounds the same on every machine.

typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier,modernize-use-using)

namespace MidiSoundfont {

// Gives every fluiddec the playbin makes a General MIDI soundfont from the
// standard folders, unless something configured one already. With no font
// found anywhere, fluiddec is left alone and fails the preroll with its own
// message. Any thread.
void Prepare(GstElement *playbin);

} // namespace MidiSoundfont
