/*
 * Runs real commands through `ShellCommand::run` and checks how they end: refused with a message,
 * finished with a status and output, stopped by a time-out, or cancelled. Tests without a cancel
 * flag go through `runShell`, those with one through `runCancellable`; both wait in a turning
 * event loop, so timers fire meanwhile. Whether processes are really gone is read from Linux's
 * /proc: by process group where the command reports its shell's id, by a random sleep length where
 * it does not. Tests that look for a file the command writes make a temporary folder of their own.
 */
#include "WexaCore/Agent/ShellCommand.h"

#include "Providers/Settled.h"
#include "TolvanTest.h"

#include "WexaCore/Support/TaskCancelled.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <thread>

namespace {

// Blocks until the run has ended, turning an event loop meanwhile. The outcome is read from two
// places: `value` holds the result, and `error` the message when the command was refused, so a
// test checks `value` before it reads through it.
Settled<ShellCommand::Result> runShell(
    const QString &command, const QString &folder, double timeout)
{
    return QCoro::waitFor(settle(ShellCommand::run(command, folder, timeout)));
}

// How a run with a cancel flag ended: cancelled, with a result, or refused.
struct Stopped
{
    bool cancelled = false;
    std::optional<ShellCommand::Result> value;
    QString error;
};

// The parameters are taken by value because a coroutine goes on after its caller's expression has
// ended; references to temporaries such as `folder.path()` could dangle after the first
// suspension.
QCoro::Task<Stopped> runCancellable(
    QString command, QString folder, std::shared_ptr<CancelFlag> cancel)
{
    Stopped stopped;
    try {
        // The 60 seconds are far more than a cancel needs here. A run that ended by this time-out
        // would leave a `value` and `cancelled` false, so it cannot pass for a cancel.
        auto running = ShellCommand::run(command, folder, 60, cancel);
        stopped.value = co_await std::move(running);
    } catch (const TaskCancelled &) {
        stopped.cancelled = true;
    } catch (const TolvanError &error) {
        stopped.error = error.message();
    }
    co_return stopped;
}

// The processes of a group that still run or sleep, from /proc; a zombie waiting for its new
// parent to reap it runs nothing and does not count.
QStringList livingMembers(pid_t group)
{
    QStringList living;
    // The list also holds directories that are no process, and a process may end between the
    // listing and the open. An entry whose stat file does not open is skipped.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid pgrp ...: the name may hold spaces, so read after its ")".
        const QByteArray line = stat.readAll();
        // The last ")" is searched because the name itself may hold one; the 2 skips it and the
        // blank after it. "4242 (my sleep) S 4240 4239 ..." gives fields[0] "S", fields[1] "4240"
        // for the parent and fields[2] "4239" for the group.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // The size is tested first: a process that ends between open and read yields an empty
        // line, which splits into a single empty field.
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z")
            living.append(QString::fromLatin1(line.left(line.lastIndexOf(')') + 1)));
    }
    return living;
}

// A duration no other process sleeps for, found again in /proc as an argument of its own.
QString marker()
{
    // The upper bound is exclusive, so there are six digits after the point, as in "299.483920".
    // Such a sleep lasts almost five minutes, far longer than the checks wait, so it does not
    // disappear by running out.
    return QStringLiteral("299.%1").arg(QRandomGenerator::global()->bounded(100000, 1000000));
}

// The processes that still run or sleep with `marker` as one of their arguments, as
// "pid (name) state parent"; a zombie waiting to be reaped runs nothing and does not count.
QStringList marked(const QString &marker)
{
    QStringList found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        // Arguments in cmdline are separated by NUL bytes, and the marker must equal a whole one.
        // `sleep 299.483920` matches; a process given the whole command text as one argument, as
        // the application in the kill test is, does not.
        QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!arguments.open(QIODevice::ReadOnly)
            || !arguments.readAll().split('\0').contains(marker.toLatin1()))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z")
            found.append(QString::fromLatin1(
                line.left(line.lastIndexOf(')') + 1) + ' ' + fields[0] + " parent " + fields[1]));
    }
    return found;
}

// Kills what a failed check left running, so it does not sleep on after the test.
void killMarked(const QString &marker)
{
    // Scans /proc afresh and takes the pid from the text before the first blank: "4242 (sleep) S
    // parent 1" gives 4242. SIGKILL is used because some of the commands ignore SIGTERM.
    for (const QString &process : marked(marker))
        ::kill(pid_t(process.section(QLatin1Char(' '), 0, 0).toInt()), SIGKILL);
}

} // namespace

class ShellCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the other tests, which would otherwise build their rows
    // and run their commands on a folder that does not exist.
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void refusals_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("error");
        const QString here = m_folder.path();
        QTest::newRow("blanks and line breaks")
            << QStringLiteral(" \n\t \r\n") << here << QStringLiteral("The command is empty.");
        // The ": " adds 2 characters to the 3999, which makes 4001, one more than the longest
        // command that runs.
        QTest::newRow("4001 characters")
            << (QStringLiteral(": ") + QString(3999, QLatin1Char('a'))) << here
            << QStringLiteral("That command is 4001 characters. Put it in a script in the "
                              "project and run the script.");
        // U+263A takes three bytes in UTF-8 but one QChar, so this text is 12003 bytes long. The
        // 4001 in the message shows that characters are counted and not bytes.
        QTest::newRow("4001 emoji counted as characters")
            << QString(4001, QChar(0x263A)) << here
            << QStringLiteral("That command is 4001 characters. Put it in a script in the "
                              "project and run the script.");
        // Opening the file for writing creates it, so the path exists and the refusal has to come
        // from its not being a folder.
        const QString file = here + QStringLiteral("/plain.txt");
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QTest::newRow("a file for a folder")
            << QStringLiteral("true") << file
            << (file + QStringLiteral(" is not a folder, so nothing can run in it."));
        QTest::newRow("a missing folder")
            << QStringLiteral("true") << (here + QStringLiteral("/gone"))
            << (here + QStringLiteral("/gone is not a folder, so nothing can run in it."));
    }
    void refusals()
    {
        QFETCH(QString, command);
        QFETCH(QString, folder);
        QFETCH(QString, error);
        const auto settled = runShell(command, folder, 10);
        QCOMPARE(settled.error, error);
    }

    void results_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        // 2 + 3998 is exactly 4000, the longest command accepted. The shell's ":" ignores its
        // arguments, hence status 0 and no output.
        QTest::newRow("4000 characters run")
            << (QStringLiteral(": ") + QString(3998, QLatin1Char('a'))) << 0 << QString();
        QTest::newRow("standard error only")
            << QStringLiteral("echo wrong >&2") << 0 << QStringLiteral("wrong");
        // Both streams arrive in one text in the order written; reading them apart and joining
        // them afterwards would put "two" first or last.
        QTest::newRow("both streams in order")
            << QStringLiteral("echo one; echo two >&2; echo three") << 0
            << QStringLiteral("one\ntwo\nthree");
        QTest::newRow("status 3 and no output") << QStringLiteral("exit 3") << 3 << QString();
        QTest::newRow("line breaks at the end dropped")
            << QStringLiteral("printf 'a\\n\\n\\n'") << 0 << QStringLiteral("a");
        QTest::newRow("blanks around the command dropped")
            << QStringLiteral("\n  echo \"$0\" | wc -w  \n") << 0 << QStringLiteral("1");
        // Compares the last part of the path alone, so a temporary directory reached through a
        // symbolic link makes no difference.
        QTest::newRow("runs in the folder")
            << QStringLiteral("basename \"$PWD\"") << 0 << QFileInfo(m_folder.path()).fileName();
        // 20000 bytes fit without a note; the next row's 20001 lose the last byte and gain the
        // note on a line of its own.
        QTest::newRow("exactly the cap comes back whole") << QStringLiteral(
            "head -c 20000 /dev/zero | tr '\\0' a") << 0 << QString(20000, QLatin1Char('a'));
        QTest::newRow("one byte over the cap")
            << QStringLiteral("head -c 20001 /dev/zero | tr '\\0' b") << 0
            << (QString(20000, QLatin1Char('b'))
                   + QStringLiteral("\n[stopped at 20000 characters]"));
        // Five million bytes are far more than a pipe holds, so `head` and `tr` would block if
        // reading stopped at the cap. Status 4 shows the command ran to its end; the "done" comes
        // after the cap and is dropped.
        QTest::newRow("megabytes are read and dropped")
            << QStringLiteral("head -c 5000000 /dev/zero | tr '\\0' c; echo done >&2; exit 4") << 4
            << (QString(20000, QLatin1Char('c'))
                   + QStringLiteral("\n[stopped at 20000 characters]"));
        // `$$` is the shell itself, so the shell dies by signal 9. The status is the bare 9, not
        // the 137 (128 + 9) that a shell reports for a killed child.
        QTest::newRow("a signal is the status") << QStringLiteral("kill -9 $$") << 9 << QString();
        // The user's zsh when there is one, else the system's sh, as the program that runs.
        const QFileInfo zsh(QStringLiteral("/bin/zsh"));
        // The exe link names the real program, so the expected path is resolved too: where /bin/sh
        // links to dash, both sides name dash.
        QTest::newRow("runs in zsh when present, else sh")
            << QStringLiteral("readlink /proc/$$/exe") << 0
            << (zsh.isExecutable() ? zsh : QFileInfo(QStringLiteral("/bin/sh")))
                   .canonicalFilePath();
    }
    void results()
    {
        QFETCH(QString, command);
        QFETCH(int, status);
        QFETCH(QString, output);
        const auto settled = runShell(command, m_folder.path(), 20);
        QVERIFY2(settled.value, qPrintable(settled.error));
        QCOMPARE(settled.value->output, output);
        QCOMPARE(settled.value->status, status);
    }

    // The shell and whatever it started in the background are stopped together: nothing of the
    // group is left once the run has returned.
    void timeOutStopsTheWholeGroup_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("leastMs");
        // The shell prints its own pid, which is also the id of its group, then leaves one sleep
        // in the background and waits for another. The 1.5 seconds appear as 1 in the note, since
        // the fraction is cut off.
        QTest::newRow("stops on SIGTERM") << QStringLiteral("echo $$; sleep 60 & sleep 60") << 1.5
                                          << QStringLiteral("\n\nStopped after 1 seconds.") << 1500;
        // A signal ignored by the shell stays ignored in the sleeps it starts, so SIGTERM ends
        // none of them. The run lasts the 500 ms and the whole grace before SIGKILL; 0.5 is cut to
        // 0 in the note.
        QTest::newRow("ignores SIGTERM, killed after the grace")
            << QStringLiteral("trap '' TERM; echo $$; sleep 60 & sleep 60") << 0.5
            << QStringLiteral("\n\nStopped after 0 seconds.") << 500 + ShellCommand::graceMs;
    }
    void timeOutStopsTheWholeGroup()
    {
        QFETCH(QString, command);
        QFETCH(double, timeout);
        QFETCH(QString, note);
        QFETCH(int, leastMs);
        QElapsedTimer clock;
        clock.start();
        const auto settled = runShell(command, m_folder.path(), timeout);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(settled.value, qPrintable(settled.error));
        QVERIFY2(settled.value->output.endsWith(note), qPrintable(settled.value->output));
        bool isNumber = false;
        // The output is "4242\n\nStopped after 1 seconds.", so the part before the first line
        // break is the group's id.
        const pid_t group = settled.value->output.section(QLatin1Char('\n'), 0, 0).toInt(&isNumber);
        // Text that is no number turns into 0, and looking for group 0 would say nothing about
        // this command.
        QVERIFY2(isNumber && group > 0, qPrintable(settled.value->output));
        // Qt's coarse timers may fire up to a twentieth early.
        QVERIFY2(elapsed >= leastMs * 0.94, qPrintable(QString::number(elapsed)));
        QVERIFY2(
            elapsed < leastMs + 2 * ShellCommand::graceMs, qPrintable(QString::number(elapsed)));
        // SIGKILL has been sent to the group when the run returns; the kernel ends its members
        // a moment later.
        QTRY_VERIFY2_WITH_TIMEOUT(
            livingMembers(group).isEmpty(), qPrintable(livingMembers(group).join(u' ')), 1000);
    }

    // A cancel, from the main thread or another one, stops the shell and what it started in the
    // background the way a time-out does, and the run ends as cancelled.
    void cancelStopsTheWholeGroup_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("otherThread");
        QTest::addColumn<int>("leastMs");
        // The id goes to a file in the working folder because a cancelled run ends without a
        // result, so its output cannot be read. The file also tells the test when the command has
        // started.
        const QString stubborn
            = QStringLiteral("trap '' TERM; echo $$ > group; sleep 60 & sleep 60");
        const QString plain = QStringLiteral("echo $$ > group; sleep 60 & sleep 60");
        QTest::newRow("on the main thread") << plain << false << 0;
        QTest::newRow("from another thread") << plain << true << 0;
        QTest::newRow("ignores SIGTERM, killed after the grace")
            << stubborn << false << ShellCommand::graceMs;
    }
    void cancelStopsTheWholeGroup()
    {
        QFETCH(QString, command);
        QFETCH(bool, otherThread);
        QFETCH(int, leastMs);
        // A new folder for every row, so a group file from the row before cannot trigger the
        // cancel too early.
        QTemporaryDir folder;
        const QString groupFile = folder.path() + QStringLiteral("/group");
        const auto cancel = CancelFlag::make();
        // Cancelled once the shell has written its group, so the command is surely running.
        std::thread canceller;
        QElapsedTimer clock;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // A missing file has size 0, and so has one the shell has opened but not written yet.
            // The valid clock marks a cancel already sent: the timer fires every 20 ms, and
            // assigning to `canceller` while it holds an unjoined thread would end the program.
            if (QFileInfo(groupFile).size() == 0 || clock.isValid())
                return;
            // Started before the cancel is sent, from whichever thread, so the measured time
            // covers the whole stop.
            clock.start();
            if (otherThread)
                canceller = std::thread([cancel] { cancel->cancel(); });
            else
                cancel->cancel();
        });
        watch.start(20);
        const Stopped stopped = QCoro::waitFor(runCancellable(command, folder.path(), cancel));
        const qint64 elapsed = clock.elapsed();
        // Joined before the first check, because a failed check returns at once and destroying an
        // unjoined thread ends the program.
        if (canceller.joinable())
            canceller.join();
        QVERIFY2(stopped.error.isEmpty(), qPrintable(stopped.error));
        QVERIFY(stopped.cancelled);
        QVERIFY2(elapsed >= leastMs * 0.94, qPrintable(QString::number(elapsed)));
        // With a `leastMs` of 0 the run has to end within the grace, so the plain commands must go
        // on SIGTERM and not on the later SIGKILL.
        QVERIFY2(elapsed < leastMs + ShellCommand::graceMs, qPrintable(QString::number(elapsed)));
        QFile written(groupFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        bool isNumber = false;
        const pid_t group = written.readAll().trimmed().toInt(&isNumber);
        QVERIFY(isNumber && group > 0);
        QTRY_VERIFY2_WITH_TIMEOUT(
            livingMembers(group).isEmpty(), qPrintable(livingMembers(group).join(u' ')), 1000);
    }

    // The application killed with SIGKILL while a command runs takes all of the command with
    // it: the shell and whatever it started, in the background or not, however they treat the
    // signals a stop sends. The application is a process of its own running the command.
    void aKilledApplicationTakesTheCommandWithIt_data()
    {
        QTest::addColumn<QString>("command");
        // A single `arg` call fills both places of %1, so the two sleeps carry the same marker.
        QTest::newRow("in the background and in the foreground")
            << QStringLiteral("sleep %1 & sleep %1; echo done");
        QTest::newRow("ignoring hang-up and SIGTERM")
            << QStringLiteral("trap '' HUP TERM; nohup sleep %1 >/dev/null 2>&1 & sleep %1");
        // The subshell ends at once and its sleep gets a new parent, so following the shell's
        // children would no longer find it.
        QTest::newRow("a grandchild left by a subshell")
            << QStringLiteral("(sleep %1 &); sleep %1");
    }
    void aKilledApplicationTakesTheCommandWithIt()
    {
        QFETCH(QString, command);
        const QString sleep = marker();
        QProcess application;
        application.start(
            QStringLiteral(TOLVAN_SHELL_HOLDER), {command.arg(sleep), m_folder.path()});
        QVERIFY(application.waitForStarted());
        // Both sleeps run before the kill.
        QTRY_COMPARE_WITH_TIMEOUT(marked(sleep).size(), 2, 10000);
        QCOMPARE(::kill(pid_t(application.processId()), SIGKILL), 0);
        QVERIFY(application.waitForFinished(5000));
        // CrashExit shows that the signal ended the application and that it had not finished by
        // itself.
        QCOMPARE(application.exitStatus(), QProcess::CrashExit);
        const bool gone = QTest::qWaitFor([&] { return marked(sleep).isEmpty(); }, 2000);
        const QStringList left = marked(sleep);
        // The survivors are listed before they are killed, so that the message can name them, and
        // killed before the check, because a failed check returns and would leave them asleep for
        // minutes.
        killMarked(sleep);
        QVERIFY2(gone, qPrintable(left.join(QStringLiteral(", "))));
    }

    // What a command leaves running in its group when it ends goes with it.
    void whatACommandLeavesRunningEndsWithIt()
    {
        const QString sleep = marker();
        // The background sleep inherits the shell's output and keeps it open. Output of exactly
        // "started" shows the run did not wait for that sleep until the time-out, which would have
        // added its note.
        const auto settled
            = runShell(QStringLiteral("sleep %1 & echo started").arg(sleep), m_folder.path(), 20);
        QVERIFY2(settled.value, qPrintable(settled.error));
        QCOMPARE(settled.value->output, QStringLiteral("started"));
        const bool gone = QTest::qWaitFor([&] { return marked(sleep).isEmpty(); }, 2000);
        const QStringList left = marked(sleep);
        killMarked(sleep);
        QVERIFY2(gone, qPrintable(left.join(QStringLiteral(", "))));
    }

    // A flag that is set already starts nothing.
    void cancelledBeforeRunsNothing()
    {
        QTemporaryDir folder;
        const auto cancel = CancelFlag::make();
        cancel->cancel();
        const Stopped stopped
            = QCoro::waitFor(runCancellable(QStringLiteral("touch ran"), folder.path(), cancel));
        QVERIFY(stopped.cancelled);
        QVERIFY(!QFileInfo::exists(folder.path() + QStringLiteral("/ran")));
    }

    // With no output before it, the note stands without the two line breaks that separate it from
    // output in the time-out rows.
    void silentTimeOutSaysOnlyWhy()
    {
        const auto settled = runShell(QStringLiteral("sleep 30"), m_folder.path(), 1.0);
        QVERIFY2(settled.value, qPrintable(settled.error));
        QCOMPARE(settled.value->output, QStringLiteral("Stopped after 1 seconds."));
    }

    // The variables are set in the test's own process, from which the command's environment comes.
    // The five values to be held back contain "never-shown", so one search covers them, while the
    // plain setting and HOME show that the environment was not simply emptied.
    void environmentHasNoSecrets()
    {
        qputenv("TOLVAN_CHECK_API_KEY", "sk-never-shown-1");
        qputenv("GITHUB_TOKEN", "ghp-never-shown-2");
        qputenv("Backup_Secret", "never-shown-3");
        qputenv("DB_PASSWORD", "never-shown-4");
        qputenv("AWS_SECRET_ACCESS_KEY", "never-shown-5");
        qputenv("TOLVAN_PLAIN_SETTING", "shown");
        const auto settled = runShell(QStringLiteral("env"), m_folder.path(), 20);
        QVERIFY2(settled.value, qPrintable(settled.error));
        const QString &output = settled.value->output;
        QVERIFY2(output.contains(QStringLiteral("TOLVAN_PLAIN_SETTING=shown")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("HOME=")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("never-shown")), qPrintable(output));
    }

    void secretNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("secret");
        QTest::newRow("api key") << QStringLiteral("OPENAI_API_KEY") << true;
        QTest::newRow("api key in lower case") << QStringLiteral("anthropic_api_key") << true;
        QTest::newRow("apikey in one word") << QStringLiteral("SERVICE_APIKEY") << true;
        QTest::newRow("token") << QStringLiteral("HF_TOKEN") << true;
        QTest::newRow("token alone") << QStringLiteral("TOKEN") << true;
        QTest::newRow("secret") << QStringLiteral("CLIENT_SECRET") << true;
        // The telling words may stand in the middle of a name, here with "_ID" after them.
        QTest::newRow("access key") << QStringLiteral("AWS_ACCESS_KEY_ID") << true;
        QTest::newRow("private key") << QStringLiteral("DEPLOY_PRIVATE_KEY") << true;
        QTest::newRow("password") << QStringLiteral("PGPASSWORD_X_PASSWORD") << true;
        QTest::newRow("home") << QStringLiteral("HOME") << false;
        QTest::newRow("path") << QStringLiteral("PATH") << false;
        // "KEY" alone does not make a name secret; it takes a pair such as API_KEY, ACCESS_KEY or
        // PRIVATE_KEY.
        QTest::newRow("keyboard layout") << QStringLiteral("XKB_DEFAULT_KEY_LAYOUT") << false;
        QTest::newRow("ssh agent socket") << QStringLiteral("SSH_AUTH_SOCK") << false;
        // "TOKEN" counts as a whole word between underscores, not as the start of a longer one.
        QTest::newRow("a word holding token") << QStringLiteral("TOKENIZER_THREADS") << false;
    }
    void secretNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, secret);
        QCOMPARE(ShellCommand::isSecretName(name), secret);
    }

    // While a command runs, the event loop goes on: timers fire.
    void mainThreadGoesOn()
    {
        // 0.6 seconds hold about 30 ticks of 20 ms. Asking for 10 leaves room for a busy machine,
        // yet a run that blocked the thread would stay far below it.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(20);
        const auto settled = runShell(QStringLiteral("sleep 0.6"), m_folder.path(), 20);
        QVERIFY2(settled.value, qPrintable(settled.error));
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    }

private:
    // Shared by the tests and removed with its contents when the test object is destroyed.
    QTemporaryDir m_folder;
};

TOLVAN_TEST_MAIN(ShellCommandTest)
#include "tst_shellcommand.moc"
