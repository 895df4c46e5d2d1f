#pragma once
// XmlEventLog: an XmlEvents handler that writes down what a reader hands
// over, one line per element start ("<name local=[value] ..."), end (">")
// and run of text ("text:" and the run, however the reader cut it), so two
// readers' calls compare as two lists. Used by the core tests and the
// fuzz targets.

#include "playlist/xml_events.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class XmlEventLog : public XmlEvents::Handler
{
public:
    void StartElement(QByteArrayView name, const XmlEvents::Attributes &attributes) override
    {
        lines << "<" + name.toByteArray();
        for (qsizetype i = 0; i < attributes.Count(); ++i)
            lines.last() += " " + attributes.LocalName(i).toByteArray() + "=[" +
                            attributes.Value(i).toByteArray() + "]";
        inText = false;
    }
    void EndElement() override
    {
        lines << ">";
        inText = false;
    }
    void Text(QByteArrayView text) override
    {
        if (!inText)
            lines << "text:";
        lines.last() += text.toByteArray();
        inText = true;
    }

    QList<QByteArray> lines;
    bool inText = false;
};
