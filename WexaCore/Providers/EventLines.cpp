#include "EventLines.h"

namespace {

void appendLine(QStringList &lines, const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        lines.append(QString::fromUtf8(bytes));
}

} // namespace

QStringList EventLines::push(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    if (m_afterCR && !bytes.isEmpty() && bytes.at(0) == '\n')
        start = 1;
    m_afterCR = false;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char byte = bytes.at(i);
        if (byte != '\n' && byte != '\r')
            continue;
        m_pending.append(bytes.constData() + start, i - start);
        appendLine(lines, m_pending);
        m_pending.clear();
        if (byte == '\r') {
            if (i + 1 < bytes.size()) {
                if (bytes.at(i + 1) == '\n')
                    ++i;
            } else {
                m_afterCR = true;
            }
        }
        start = i + 1;
    }
    m_pending.append(bytes.constData() + start, bytes.size() - start);
    return lines;
}

QStringList EventLines::finish()
{
    QStringList lines;
    appendLine(lines, m_pending);
    m_pending.clear();
    m_afterCR = false;
    return lines;
}
