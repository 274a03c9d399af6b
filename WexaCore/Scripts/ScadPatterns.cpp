#include "WexaCore/Scripts/ScadPatterns.h"

#include <QRegularExpression>

namespace ScadPatterns {

namespace {

QString unescaped(QStringView literal)
{
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == QLatin1Char('\\') && i + 1 < literal.size()) {
            const QChar next = literal[++i];
            text += next == QLatin1Char('n') ? QChar(u'\n')
                : next == QLatin1Char('t')   ? QChar(u'\t')
                : next == QLatin1Char('r')   ? QChar(u'\r')
                                             : next;
        } else {
            text += literal[i];
        }
    }
    return text;
}

} // namespace

bool mayInclude(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    const QStringView rest = line.mid(i);
    return rest.startsWith(QLatin1String("include")) || rest.startsWith(QLatin1String("use"));
}

std::optional<QString> includeName(const QString &line)
{
    static const QRegularExpression rx(QStringLiteral("^\\s*(?:include|use)\\s*<([^>]+)>"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = rx.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QStringList importNames(const QString &line)
{
    if (!line.contains(QLatin1String("import")) && !line.contains(QLatin1String("surface")))
        return {};
    if (line.trimmed().startsWith(QLatin1String("//")))
        return {};
    static const QRegularExpression rx(QStringLiteral(
        "\\b(?:import|surface)\\s*\\(\\s*(?:file\\s*=\\s*)?\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList names;
    auto matches = rx.globalMatch(line);
    while (matches.hasNext()) {
        const QString name = unescaped(matches.next().capturedView(1));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace ScadPatterns
