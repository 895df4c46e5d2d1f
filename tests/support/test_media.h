#pragma once
// Test media made at test time: a tone in every format the media player
// plays, Standard MIDI Files written in code, and broken files.
//
// Formats other than WAV, MIDI and RMI are converted from a WAV written here
// with sox, lame or gst-launch-1.0 (WMA, FLAC, Ogg Vorbis, Opus, M4A, ADTS
// AAC and WavPack, with GStreamer's own encoders); when that tool is missing,
// the result names it so the caller can skip. A missing GStreamer encoder
// shows as the tool failing, with its message.

#include <QByteArray>
#include <QString>

namespace TestMedia {

struct Made
{
    QString path;        // empty unless the file was made
    QString missingTool; // set when the tool for this format is not installed
    QString error;       // set when the tool ran and failed
};

// A 440 Hz tone of `seconds` in the format of `extension` (lower case, no
// dot: "mp3", "mid", "flac", ...) as <folder>/tone.<extension>; .ogg and
// .oga are both Vorbis in Ogg. MIDI formats play a few piano notes instead
// of the tone.
Made makeTone(const QString &folder, const QString &extension, double seconds);

// 16-bit stereo 44.1 kHz PCM WAV of a 440 Hz sine at half scale.
QByteArray wavTone(double seconds);

// Format 0, 480 ticks per quarter at 120 beats per minute: a tempo, a
// program change and quarter-second notes filling `seconds`.
QByteArray standardMidiFile(double seconds);

// The RIFF "RMID" wrapping of a Standard MIDI File.
QByteArray riffMidi(const QByteArray &smf);

// Writes `bytes` to `path`; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace TestMedia
