/*
 * Turns an Exec line into the argument list for one file, in two passes. words() splits the line
 * and undoes its quoting, then arguments() passes each word to an Expander, which replaces field
 * codes and counts the file codes over the whole line. The order matters: as splitting comes
 * first, blanks and quotes in the file's path or the application's name cannot break an argument
 * apart.
 */
#include "WexaCore/Launch/DesktopExec.h"

#include "WexaCore/Launch/DesktopEntry.h"
#include "WexaCore/Launch/LaunchError.h"

#include <QFileInfo>
#include <QUrl>

namespace {

LaunchError badLine(const QString &application, const QString &reason)
{
    return LaunchError(
        QStringLiteral("Cannot start “%1”. Its command line %2.").arg(application, reason));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isDeprecatedCode(QChar code)
{
    return QStringView(u"dDnNvm").contains(code);
}

// One word's expansion; `files` counts the file codes met so far on the line.
struct Expander
{
    // Held by reference, so the entry must outlive the Expander.
    const DesktopEntry &entry;
    QString path;
    QString url;
    // One Expander has to serve the whole line, or a second file code would go unnoticed;
    // arguments() reads the count afterwards.
    int files = 0;

    QString application() const { return entry.displayName; }

    // The arguments of one word, appended to `out`.
    void expand(const QString &word, QStringList &out)
    {
        // Codes standing alone that do not give exactly one argument are handled here, because
        // code() can only return one piece of text.
        if (word.size() == 2 && word.front() == QLatin1Char('%')) {
            const QChar code = word.at(1);
            // A deprecated code alone drops its argument altogether, while inside a word only the
            // code vanishes: "%d" adds nothing, "-x%d" gives "-x".
            if (isDeprecatedCode(code))
                return;
            if (code == QLatin1Char('i')) {
                if (!entry.icon.isEmpty())
                    out << QStringLiteral("--icon") << entry.icon;
                return;
            }
        }
        QString text;
        for (qsizetype at = 0; at < word.size(); ++at) {
            if (word.at(at) != QLatin1Char('%')) {
                text.append(word.at(at));
                continue;
            }
            // Steps onto the code character; a "%" at the end of the word has none.
            if (++at == word.size())
                throw badLine(application(), QStringLiteral("has a lone “%”"));
            text.append(code(word.at(at), word.size() == 2));
        }
        // Appended even when empty, so an argument written as "" in the line is still passed on.
        out.append(text);
    }

    QString code(QChar code, bool wholeWord)
    {
        switch (code.unicode()) {
        case '%':
            return QStringLiteral("%");
        case 'F':
        case 'U':
            // "%F" alone passes and "--in=%F" throws, while "--in=%f" is accepted through the case
            // below.
            if (!wholeWord)
                throw badLine(
                    application(), QStringLiteral("has %%1 inside a longer argument").arg(code));
            [[fallthrough]];
        case 'f':
        case 'u':
            // Counts both kinds together: in "%f %u" the first code makes it 1, the second makes
            // it 2 and throws.
            if (++files > 1)
                throw badLine(application(), QStringLiteral("has more than one file field code"));
            return code.toLower() == QLatin1Char('f') ? path : url;
        case 'c':
            return entry.displayName;
        case 'k':
            return entry.path;
        case 'i':
            throw badLine(application(), QStringLiteral("has %i inside a longer argument"));
        default:
            if (isDeprecatedCode(code))
                return {};
            throw badLine(
                application(), QStringLiteral("has the unknown field code %%1").arg(code));
        }
    }
};

} // namespace

QStringList DesktopExec::words(const QString &exec, const QString &application)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype at = 0; at < exec.size(); ++at) {
        const QChar c = exec.at(at);
        if (isBlank(c)) {
            // The flag, not the text, decides whether a word has begun, so a "" b gives three
            // words, the middle one empty.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == QLatin1Char('"')) {
            for (++at;; ++at) {
                if (at == exec.size())
                    throw badLine(application, QStringLiteral("has an unclosed double quote"));
                const QChar q = exec.at(at);
                if (q == QLatin1Char('"'))
                    break;
                // Inside double quotes a backslash disappears only before one of these four
                // characters: "a\$b" gives a$b, while "a\xb" keeps its backslash.
                if (q == QLatin1Char('\\') && at + 1 < exec.size()
                    && QStringView(u"\"`$\\").contains(exec.at(at + 1)))
                    word.append(exec.at(++at));
                else
                    word.append(q);
            }
        } else if (c == QLatin1Char('\'')) {
            // No escapes apply here, so the next single quote closes the text. In 'ab' starting at
            // 0, close is 3 and two characters are taken from 1.
            const qsizetype close = exec.indexOf(QLatin1Char('\''), at + 1);
            if (close < 0)
                throw badLine(application, QStringLiteral("has an unclosed single quote"));
            word.append(QStringView(exec).mid(at + 1, close - at - 1));
            // Left on the closing quote; the loop's own step moves past it, and the word goes on
            // if no blank follows.
            at = close;
        } else if (c == QLatin1Char('\\')) {
            if (at + 1 == exec.size())
                throw badLine(application, QStringLiteral("ends in a lone backslash"));
            word.append(exec.at(++at));
        } else {
            word.append(c);
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QStringList DesktopExec::arguments(const DesktopEntry &entry, const QString &file)
{
    // Absolute, because the program may start in another folder, and because a file called "-x"
    // would otherwise look like an option.
    const QString path = QFileInfo(file).absoluteFilePath();
    Expander expander {entry, path, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)};
    const QStringList words = DesktopExec::words(entry.exec, entry.displayName);
    // Checked before expansion, so a field code can never choose which program runs.
    if (words.isEmpty() || words.front().isEmpty() || words.front().contains(QLatin1Char('%')))
        throw badLine(entry.displayName, QStringLiteral("does not start with a program"));
    QStringList arguments;
    for (const QString &word : words)
        expander.expand(word, arguments);
    // Only known once all words are expanded, since the file code may stand in the last one.
    if (expander.files == 0)
        arguments.append(path);
    return arguments;
}
