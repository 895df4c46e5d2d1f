// The instance channel's request decoder: what a connection has received so
// far, judged as incomplete, refused or a request.
//
// Input: the bytes received, from the length header on.

#include "fuzz_check.h"
#include "instance_channel_local.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>

namespace {

using Received = InstanceChannelLocal::Received;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView received(reinterpret_cast<const char *>(data), qsizetype(size));
    QString text;
    const Received state = InstanceChannelLocal::DecodeRequest(received, &text);

    if (received.size() < 4) {
        check(state == Received::Incomplete, "no header yet: incomplete");
        return 0;
    }
    const quint32 length = qFromBigEndian<quint32>(received.data());
    if (length > quint32(InstanceChannelLocal::MaxRequestBytes)) {
        check(state == Received::Refused, "too long: refused");
        return 0;
    }
    if (received.size() < 4 + qsizetype(length)) {
        check(state == Received::Incomplete, "part of the payload: incomplete");
        return 0;
    }

    const QByteArrayView payload = received.sliced(4, qsizetype(length));
    const bool acceptable = payload.isValidUtf8() && !payload.contains('\0');
    check((state == Received::Request) == acceptable,
          "a whole frame is a request exactly when it is UTF-8 without NUL");
    if (state == Received::Request) {
        check(text.isValidUtf16() && !text.contains(QChar(0)), "the text is clean");
        check(text.toUtf8() == payload, "the text is what was sent, byte-order mark included");
    }

    // More bytes never change a decided frame.
    QByteArray longer = received.toByteArray();
    longer.append("\0\xFF", 2);
    QString longerText;
    check(InstanceChannelLocal::DecodeRequest(longer, &longerText) == state &&
              (state != Received::Request || longerText == text),
          "bytes after the frame are not looked at");
    return 0;
}
