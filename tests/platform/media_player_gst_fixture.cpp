#include "media_player_gst_fixture.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <map>

namespace GstPlayerTest {

TestMedia::Made media(const QString &extension)
{
    static QTemporaryDir folder;
    static std::map<QString, TestMedia::Made> made;
    auto found = made.find(extension);
    if (found == made.end()) {
        const QString sub = folder.path() + u'/' + extension;
        QDir().mkpath(sub);
        found = made.emplace(extension, TestMedia::makeTone(sub, extension, ToneSeconds)).first;
    }
    return found->second;
}

QString recordingSink(const QString &rawPath)
{
    return QStringLiteral("audioconvert ! audioresample ! "
                          "audio/x-raw,format=S16LE,rate=8000,channels=1 ! "
                          "filesink sync=true location=\"%1\"")
        .arg(rawPath);
}

Recording readRecording(const QString &rawPath)
{
    QFile file(rawPath);
    Recording recording;
    if (!file.open(QIODevice::ReadOnly))
        return recording;
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    for (qsizetype i = 0; i < count; ++i)
        recording.peak = qMax(recording.peak, std::abs(int(samples[i])));
    recording.seconds = double(count) / 8000.0;
    return recording;
}

} // namespace GstPlayerTest
