#include "WexaCore/Providers/ErrorBody.h"

void ErrorBody::append(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (m_text.size() >= enough)
            return;
        m_text += line + QLatin1Char('\n');
    }
}

bool ErrorBody::push(const QByteArray &bytes)
{
    if (!m_pastWhole) {
        m_pastWhole = m_bytes.size() + bytes.size() > maxWhole;
        if (m_pastWhole)
            m_bytes = QByteArray();
        else
            m_bytes += bytes;
    }
    if (m_text.size() < enough)
        append(m_lines.push(bytes));
    return m_pastWhole && (m_text.size() >= enough || m_lines.overflowed());
}

QString ErrorBody::text(bool atEnd)
{
    if (atEnd)
        append(m_lines.finish());
    if (m_lines.overflowed())
        return (m_text + EventLines::overflowSentence()).trimmed();
    return m_text.trimmed();
}

std::optional<QByteArray> ErrorBody::whole() const
{
    if (m_pastWhole)
        return std::nullopt;
    return m_bytes;
}
