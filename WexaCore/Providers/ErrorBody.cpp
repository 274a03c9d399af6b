#include "ErrorBody.h"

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
    if (m_text.size() < enough)
        append(m_lines.push(bytes));
    return m_text.size() >= enough;
}

QString ErrorBody::text(bool atEnd)
{
    if (atEnd)
        append(m_lines.finish());
    return m_text.trimmed();
}
