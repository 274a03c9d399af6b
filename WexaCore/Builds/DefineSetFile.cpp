#include "WexaCore/Builds/DefineSetFile.h"

#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/Json.h"

#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The customizer's text for a literal: a text as it stands, without quotes or escapes, since
// OpenSCAD takes a set's text for a text parameter verbatim; numbers, switches and lists in their
// literal form, which it reads as a script's own.
QString setText(QStringView literal)
{
    if (literal.size() < 2 || !literal.startsWith(QLatin1Char('"'))
        || !literal.endsWith(QLatin1Char('"')))
        return literal.toString();
    const QStringView inner = literal.mid(1, literal.size() - 2);
    QString text;
    text.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        QChar c = inner[i];
        if (c == QLatin1Char('\\') && i + 1 < inner.size()) {
            c = inner[++i];
            if (c == QLatin1Char('n'))
                c = QLatin1Char('\n');
            else if (c == QLatin1Char('r'))
                c = QLatin1Char('\r');
            else if (c == QLatin1Char('t'))
                c = QLatin1Char('\t');
        }
        text += c;
    }
    return text;
}

QString setName()
{
    return QStringLiteral("tolvan");
}

// QTemporaryFile puts six letters of either case in place of the X, never a digit.
const QString fileTemplate = QStringLiteral("wexa-defines-XXXXXX.json");

} // namespace

QByteArray DefineSetFile::contents(const QStringList &defines)
{
    QJsonObject set;
    for (const QString &define : defines) {
        const qsizetype equals = define.indexOf(QLatin1Char('='));
        set.insert(define.left(equals), setText(QStringView(define).mid(equals + 1)));
    }
    return Json::compact(QJsonObject {{QStringLiteral("fileFormatVersion"), QStringLiteral("1")},
        {QStringLiteral("parameterSets"), QJsonObject {{setName(), set}}}});
}

DefineSetFile::DefineSetFile(const QByteArray &contents)
    : m_file(QDir::tempPath() + QLatin1Char('/') + fileTemplate)
{
    if (!m_file.open() || m_file.write(contents) != contents.size() || !m_file.flush()) {
        throw FileError(
            QStringLiteral("Cannot write the values for OpenSCAD to “%1”. %2.")
                .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    }
    m_file.close();
}

QStringList DefineSetFile::arguments() const
{
    return {QStringLiteral("-p"), m_file.fileName(), QStringLiteral("-P"), setName()};
}

bool DefineSetFile::isOwnName(const QString &fileName)
{
    static const QRegularExpression own(QStringLiteral("\\A")
        + QRegularExpression::escape(fileTemplate)
              .replace(QStringLiteral("XXXXXX"), QStringLiteral("[A-Za-z]{6}"))
        + QStringLiteral("\\z"));
    return own.match(fileName).hasMatch();
}
