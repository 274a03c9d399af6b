/*
 * Runs one shell command in a folder and returns its exit status with the start of its output.
 * run() checks its arguments, starts the shell with an environment stripped of secret-looking
 * names, gathers output piece by piece through a reader, then waits for the end. Bad input and a
 * failed start throw a refusal and cancellation throws TaskCancelled, while a timeout still yields
 * a result.
 */
#include "WexaCore/Agent/ShellCommand.h"

#include "WexaCore/Support/ChildProcess.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/PerceivedText.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <memory>

namespace {

// The first outputCap bytes the command printed; whatever comes after is read and dropped.
struct Output
{
    QByteArray kept;
    bool overflowed = false;

    void append(const QByteArray &piece)
    {
        // With 10 bytes of room, a piece of 15 adds its first 10 and sets the flag; a piece of
        // exactly 10 fits without setting it.
        const qsizetype room = ShellCommand::outputCap - kept.size();
        if (piece.size() > room)
            overflowed = true;
        kept.append(piece.left(qMax<qsizetype>(room, 0)));
    }
};

} // namespace

QString ShellCommand::program()
{
    const QString zsh = QStringLiteral("/bin/zsh");
    return QFileInfo(zsh).isExecutable() ? zsh : QStringLiteral("/bin/sh");
}

bool ShellCommand::isSecretName(const QString &name)
{
    static const QStringList secretWords = {
        QStringLiteral("TOKEN"),
        QStringLiteral("TOKENS"),
        QStringLiteral("SECRET"),
        QStringLiteral("SECRETS"),
        QStringLiteral("PASSWORD"),
        QStringLiteral("PASSWD"),
        QStringLiteral("PASSPHRASE"),
        QStringLiteral("CREDENTIALS"),
        QStringLiteral("APIKEY"),
    };
    // A key of a kind that is secret, as opposed to a keyboard layout or a sort key.
    static const QStringList keyKinds = {
        QStringLiteral("API"),
        QStringLiteral("ACCESS"),
        QStringLiteral("PRIVATE"),
        QStringLiteral("SECRET"),
        QStringLiteral("AUTH"),
    };
    // Whole words are compared, in any letter case: "my_token" matches but "TOKENIZER" does not,
    // and "API_KEY" matches as a pair where "SORT_KEY" does not.
    const QStringList words = name.toUpper().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (secretWords.contains(words[i]))
            return true;
        if (i > 0 && words[i] == QLatin1String("KEY") && keyKinds.contains(words[i - 1]))
            return true;
    }
    return false;
}

QProcessEnvironment ShellCommand::withoutSecrets(const QProcessEnvironment &environment)
{
    QProcessEnvironment kept = environment;
    for (const QString &name : environment.keys()) {
        if (isSecretName(name))
            kept.remove(name);
    }
    return kept;
}

QCoro::Task<ShellCommand::Result> ShellCommand::run(
    QString command, QString folder, double timeout, std::shared_ptr<CancelFlag> cancel)
{
    const QString line = command.trimmed();
    if (line.isEmpty())
        throw ModelError::refused(QStringLiteral("The command is empty."));
    const qsizetype length = PerceivedText::length(line);
    if (length > commandCap)
        throw ModelError::refused(
            QStringLiteral("That command is %1 characters. Put it in a script "
                           "in the project and run the script.")
                .arg(length));
    if (!QFileInfo(folder).isDir())
        throw ModelError::refused(
            folder + QStringLiteral(" is not a folder, so nothing can run in it."));
    // Written as a negation so that NaN, which fails every comparison, also falls back to the
    // default, as zero, negative and infinite values do.
    if (!(timeout > 0) || !std::isfinite(timeout))
        timeout = defaultTimeout;
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();

    const QString shell = program();
    // Declared before the child because the reader holds a reference to it: locals are destroyed
    // in reverse order, so it outlives the child.
    Output output;
    ChildProcess child(shell, {QStringLiteral("-c"), line}, ChildProcess::Tie::tree);
    child.setWorkingFolder(folder);
    child.setEnvironment(withoutSecrets(QProcessEnvironment::systemEnvironment()));
    child.setGraceMs(graceMs);
    child.setReader([&output](const QByteArray &piece) { output.append(piece); });

    auto starting = child.start();
    const bool started = co_await std::move(starting);
    if (!started)
        throw ModelError::refused(QStringLiteral("Could not start %1: %2")
                                      .arg(QFileInfo(shell).fileName(), child.errorString()));
    auto finishing = child.finish(timeout, cancel);
    const std::optional<int> status = co_await std::move(finishing);
    // A cancel that arrives during the run wins over any result, so partial output is dropped.
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();

    Result result;
    // -1 stands for a run that gave no exit status.
    result.status = status.value_or(-1);
    // Decoded only once all pieces are joined, so a UTF-8 character split between two pieces stays
    // whole.
    result.output = QString::fromUtf8(output.kept).trimmed();
    if (output.overflowed)
        result.output += QStringLiteral("\n[stopped at %1 characters]").arg(outputCap);
    if (child.timedOut()) {
        // Fractions are dropped: a timeout of 2.7 reads "Stopped after 2 seconds."
        const QString stopped
            = QStringLiteral("Stopped after %1 seconds.").arg(qint64(std::floor(timeout)));
        result.output
            = result.output.isEmpty() ? stopped : result.output + QStringLiteral("\n\n") + stopped;
    }
    co_return result;
}
