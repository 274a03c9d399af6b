#include "WexaCore/Providers/EventLines.h"

namespace {

void appendLine(QStringList &lines, const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        lines.append(QString::fromUtf8(bytes));
}

} // namespace

QString EventLines::overflowSentence()
{
    return QStringLiteral("The reply held a line of more than %1 MiB. Stopped.")
        .arg(maxLine / (1024 * 1024));
}

bool EventLines::hold(const char *data, qsizetype size)
{
    if (m_pending.size() + size > maxLine) {
        m_overflowed = true;
        m_pending = QByteArray();
        return false;
    }
    m_pending.append(data, size);
    return true;
}

QStringList EventLines::push(const QByteArray &bytes)
{
    QStringList lines;
    if (m_overflowed)
        return lines;
    qsizetype start = 0;
    if (m_afterCR && !bytes.isEmpty() && bytes.at(0) == '\n')
        start = 1;
    m_afterCR = false;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char byte = bytes.at(i);
        if (byte != '\n' && byte != '\r')
            continue;
        if (!hold(bytes.constData() + start, i - start))
            return lines;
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
    hold(bytes.constData() + start, bytes.size() - start);
    return lines;
}

QStringList EventLines::finish()
{
    QStringList lines;
    if (!m_overflowed)
        appendLine(lines, m_pending);
    m_pending.clear();
    m_afterCR = false;
    return lines;
}
