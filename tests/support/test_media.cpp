#include "test_media.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace TestMedia {

namespace {

void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendBe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void appendBe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendVarLen(QByteArray &out, quint32 value)
{
    QByteArray reversed;
    reversed.append(char(value & 0x7f));
    while ((value >>= 7) != 0)
        reversed.append(char(0x80 | (value & 0x7f)));
    for (qsizetype i = reversed.size() - 1; i >= 0; --i)
        out.append(reversed.at(i));
}

Made run(const QString &tool, const QStringList &arguments, const QString &output)
{
    Made made;
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        made.missingTool = tool;
        return made;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0 || QFileInfo(output).size() <= 0) {
        made.error = tool + QStringLiteral(" failed: ") +
                     QString::fromLocal8Bit(process.readAll()).trimmed();
        return made;
    }
    made.path = output;
    return made;
}

// The gst-launch-1.0 words that turn the converted WAV into the format of
// extension, up to the file sink; empty for formats made another way.
QStringList gstEncoder(const QString &extension)
{
    const auto words = [](const char *text) {
        return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
    };
    if (extension == QLatin1String("wma"))
        return words("avenc_wmav2 bitrate=128000 ! avmux_asf");
    if (extension == QLatin1String("flac"))
        return words("flacenc");
    if (extension == QLatin1String("ogg") || extension == QLatin1String("oga"))
        return words("vorbisenc ! oggmux");
    // Opus takes 48 kHz only.
    if (extension == QLatin1String("opus"))
        return words("audioresample ! opusenc ! oggmux");
    if (extension == QLatin1String("m4a"))
        return words("avenc_aac ! mp4mux");
    // A bare ADTS stream, each frame with its own header, as .aac files are.
    if (extension == QLatin1String("aac"))
        return words("avenc_aac ! aacparse ! audio/mpeg,stream-format=adts");
    if (extension == QLatin1String("wv"))
        return words("wavpackenc");
    return {};
}

} // namespace

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QByteArray wavTone(double seconds)
{
    const quint32 rate = 44100;
    const quint16 channels = 2;
    const quint32 frames = quint32(seconds * rate);
    const quint32 dataBytes = frames * channels * 2;

    QByteArray wav("RIFF");
    appendLe32(wav, 36 + dataBytes);
    wav.append("WAVEfmt ");
    appendLe32(wav, 16);
    appendLe16(wav, 1); // PCM
    appendLe16(wav, channels);
    appendLe32(wav, rate);
    appendLe32(wav, rate * channels * 2);
    appendLe16(wav, channels * 2);
    appendLe16(wav, 16);
    wav.append("data");
    appendLe32(wav, dataBytes);
    for (quint32 i = 0; i < frames; ++i) {
        const auto sample =
            qint16(std::lround(16383.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate)));
        for (int c = 0; c < channels; ++c)
            appendLe16(wav, quint16(sample));
    }
    return wav;
}

QByteArray standardMidiFile(double seconds)
{
    const quint32 quarter = 480;
    const quint32 noteTicks = quarter / 2; // a quarter second at 120 bpm
    const int notes = qMax(1, int(std::lround(seconds * 4)));
    const char pitches[] = {60, 64, 67, 72};

    QByteArray track;
    // Tempo: 500000 microseconds per quarter note.
    track.append("\x00\xff\x51\x03\x07\xa1\x20", 7);
    // Program 0 (Acoustic Grand Piano) on channel 1.
    track.append("\x00\xc0\x00", 3);
    for (int n = 0; n < notes; ++n) {
        const char pitch = pitches[n % 4];
        appendVarLen(track, 0);
        track.append('\x90').append(pitch).append('\x64');
        appendVarLen(track, noteTicks);
        track.append('\x80').append(pitch).append('\x40');
    }
    track.append("\x00\xff\x2f\x00", 4); // end of track

    QByteArray smf("MThd");
    appendBe32(smf, 6);
    appendBe16(smf, 0); // format 0
    appendBe16(smf, 1); // one track
    appendBe16(smf, quarter);
    smf.append("MTrk");
    appendBe32(smf, quint32(track.size()));
    smf.append(track);
    return smf;
}

QByteArray riffMidi(const QByteArray &smf)
{
    QByteArray data("data");
    appendLe32(data, quint32(smf.size()));
    data.append(smf);
    if (smf.size() % 2 != 0)
        data.append('\0'); // RIFF chunks are padded to even length
    QByteArray rmi("RIFF");
    appendLe32(rmi, quint32(4 + data.size()));
    rmi.append("RMID");
    rmi.append(data);
    return rmi;
}

Made makeTone(const QString &folder, const QString &extension, double seconds)
{
    const QString output = folder + QStringLiteral("/tone.") + extension;
    Made made;
    if (extension == QLatin1String("mid") || extension == QLatin1String("midi") ||
        extension == QLatin1String("rmi")) {
        const QByteArray smf = standardMidiFile(seconds);
        if (writeFile(output, extension == QLatin1String("rmi") ? riffMidi(smf) : smf))
            made.path = output;
        else
            made.error = QStringLiteral("cannot write ") + output;
        return made;
    }

    const QString wav = folder + QStringLiteral("/source.wav");
    if (!writeFile(wav, wavTone(seconds))) {
        made.error = QStringLiteral("cannot write ") + wav;
        return made;
    }
    if (extension == QLatin1String("wav")) {
        made.path = wav;
        return made;
    }
    if (extension == QLatin1String("mp3"))
        return run(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, output}, output);
    const QStringList encoder = gstEncoder(extension);
    if (!encoder.isEmpty()) {
        // One argument per word, so the paths need no quoting.
        QStringList pipeline = {QStringLiteral("-q"),
                                QStringLiteral("filesrc"),
                                QStringLiteral("location=") + wav,
                                QStringLiteral("!"),
                                QStringLiteral("wavparse"),
                                QStringLiteral("!"),
                                QStringLiteral("audioconvert"),
                                QStringLiteral("!")};
        pipeline << encoder << QStringLiteral("!") << QStringLiteral("filesink")
                 << QStringLiteral("location=") + output;
        return run(QStringLiteral("gst-launch-1.0"), pipeline, output);
    }
    if (extension == QLatin1String("aifc"))
        return run(QStringLiteral("sox"),
                   {wav, QStringLiteral("-t"), QStringLiteral("aifc"), output}, output);
    // mp2, aif, aiff, au, snd: sox picks the format from the extension.
    return run(QStringLiteral("sox"), {wav, output}, output);
}

} // namespace TestMedia
