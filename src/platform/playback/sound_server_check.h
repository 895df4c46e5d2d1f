#pragma once
// Whether the program plays through a sound server (PulseAudio, or PipeWire
// through pipewire-pulse), decided once: the first time the sound engine
// makes an audio sink, it asks the server's own sink (pulsesink) to connect.
//
// While a server is expected, the output goes only through that sink: when
// the server goes away (a restart), waiting for it and opening the item again
// never try the sound card directly, whose device the returning server
// needs. GStreamer's autoaudiosink would try every sink in turn, ALSA's
// among them.
//
// Any thread; the first call waits for the answer, at most AnswerLimit (a
// server that does not answer by then is not expected).

#include <chrono>

namespace SoundServerCheck {

constexpr std::chrono::milliseconds AnswerLimit{3000};

// The server's answer at the first call, kept for the life of the process.
bool Expected();

// Asks again now (the first call of Expected() asks through this). False
// when no server answers within AnswerLimit, or GStreamer lacks pulsesink.
bool AnswersNow();

} // namespace SoundServerCheck
