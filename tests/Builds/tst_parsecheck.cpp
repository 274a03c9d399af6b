/*
 * Feeds OpenSCAD sources to the parse check and compares the findings or the exception that come
 * back. The texts are handed over in memory together with the path the script would have, so the
 * folder starts empty and has to be empty again after a check. Good and faulty texts go through
 * check(), which waits for the coroutine; the tests of a time limit, a cancel and a failed write
 * start the task themselves and take its exception from failureOf.
 */
#include "TestFiles.h"
#include "TolvanTest.h"

#include "BuildsTestSupport.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

using namespace BuildsTest;

class TestParseCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    const OpenSCAD m_openscad {QStringLiteral("/usr/bin/openscad")};

    QString script() const { return m_folder.path() + QStringLiteral("/part.scad"); }

    QList<ScadFinding> check(const QString &text)
    {
        QList<ScadFinding> findings;
        // The lambda captures nothing and takes its inputs as parameters, because a coroutine's
        // frame keeps its parameters, while captures would live in this temporary closure and be
        // gone before waitFor resumes the task. The out pointer stays valid since check() does not
        // return until the task is done.
        auto task = [](OpenSCAD openscad, QString text, QString script,
                        QList<ScadFinding> *out) -> QCoro::Task<int> {
            auto checking
                = openscad.parseCheck(text, script, OpenSCAD::checkTimeout, CancelFlag::make());
            *out = co_await std::move(checking);
            co_return 0;
        }(m_openscad, text, script(), &findings);
        QCoro::waitFor(std::move(task));
        return findings;
    }

    // Nothing but the script is left in its folder.
    void onlyTheScriptRemains()
    {
        // QDir::Hidden is needed because the check's own copy has a name that begins with a dot;
        // without the flag a forgotten copy would go unnoticed.
        const QStringList names = QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(names.isEmpty(), qPrintable(names.join(u' ')));
    }

private Q_SLOTS:
    void syntaxErrorNamesItsLineAndTheScript()
    {
        const QList<ScadFinding> findings
            = check(QStringLiteral("a = 1;\nb = 2;\nc = 3;\nd = 4;\ncube([a, b c]);\n"));
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings[0].severity, ScadFinding::Severity::error);
        QCOMPARE(findings[0].line, std::optional(5));
        QVERIFY2(findings[0].message.contains(QLatin1String("in file part.scad")),
            qPrintable(findings[0].message));
        // The message has to speak of part.scad and not of the hidden copy that was parsed, whose
        // name contains "parsecheck".
        QVERIFY(!findings[0].message.contains(QLatin1String("parsecheck")));
        onlyTheScriptRemains();
    }

    void soundTextHasNoFindings()
    {
        QVERIFY(check(QStringLiteral("cube(3);\n")).isEmpty());
        onlyTheScriptRemains();
    }

    void echoedWarningIsAWarning()
    {
        const QList<ScadFinding> findings
            = check(QStringLiteral("echo(\"WARNING: low wall\");\ncube(1);\n"));
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings[0].severity, ScadFinding::Severity::warning);
        onlyTheScriptRemains();
    }

    void cancelAndTimeOutLeaveNothing()
    {
        const QString endless = QString::fromUtf8([] {
            QFile file(fixture(QStringLiteral("endless.scad")));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }());
        // This flag is not kept, so nothing can cancel it, and the endless script can end only by
        // the limit of 1.0 seconds, which the message gives as "1 s".
        auto timing = m_openscad.parseCheck(endless, script(), 1.0, CancelFlag::make());
        try {
            std::rethrow_exception(failureOf(std::move(timing)));
        } catch (const BuildError &error) {
            QCOMPARE(error.message(), QStringLiteral("The check stopped after 1 s."));
        } catch (...) {
            QFAIL("expected a BuildError");
        }
        onlyTheScriptRemains();

        const auto cancel = CancelFlag::make();
        // The timer fires from the event loop while failureOf waits, 300 ms into the check. The
        // lambda holds its own copy of the flag's handle.
        QTimer::singleShot(300, [cancel] { cancel->cancel(); });
        auto cancelled = m_openscad.parseCheck(endless, script(), OpenSCAD::checkTimeout, cancel);
        QVERIFY_THROWS_EXCEPTION(
            TaskCancelled, std::rethrow_exception(failureOf(std::move(cancelled))));
        onlyTheScriptRemains();
        QVERIFY(!running(QStringLiteral(".part.parsecheck-")));
    }

    // The hidden copy cannot be written where a file stands in for the script's folder, which
    // stops root as well as anyone else.
    void unwritableFolderStartsNothing()
    {
        const QString blocker = m_folder.path() + QStringLiteral("/locked");
        QVERIFY(TestFiles::write(blocker, "a file where the folder belongs"));
        auto task = m_openscad.parseCheck(QStringLiteral("cube(1);"),
            blocker + QStringLiteral("/x.scad"), OpenSCAD::checkTimeout, CancelFlag::make());
        const auto failure = failureOf(std::move(task));
        QVERIFY_THROWS_EXCEPTION(FileError, std::rethrow_exception(failure));
        QCOMPARE(TestFiles::read(blocker), QByteArray("a file where the folder belongs"));
        QVERIFY(!running(QStringLiteral(".x.parsecheck-")));
    }
};

TOLVAN_TEST_MAIN(TestParseCheck)
#include "tst_parsecheck.moc"
