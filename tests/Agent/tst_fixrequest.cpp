/*
 * Checks the text that FixRequest::message builds from a script name, a list of findings, a build
 * log and a number of lines to keep from its end. The table puts each expected message together
 * from the same blocks: an opening, an optional list of errors, an optional fenced piece of the
 * log, and a closing. Blocks are parted by one blank line, and a block with nothing in it leaves
 * no gap.
 */
#include "TolvanTest.h"

#include "WexaCore/Agent/FixRequest.h"

#include <QTest>

namespace {

using Findings = QList<ScadFinding>;

const QString opening = QStringLiteral("Fix the OpenSCAD script `gear.scad` so it builds.");
const QString closing = QStringLiteral(
    "Make the smallest change that fixes it, then Build and say whether it passes.");

// Adds the line break before the closing fence itself, so tail must come without one.
QString logBlock(const QString &tail, const QString &fence = QStringLiteral("```"))
{
    return QStringLiteral("End of the build log:\n") + fence + QLatin1Char('\n') + tail
        + QLatin1Char('\n') + fence;
}

// "line 1\nline 2\n…" from the first to the last number.
QString numbered(int first, int last)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines += QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Without a line number the expected entry is just the message, with no "line" prefix.
ScadFinding error(std::optional<int> line, const char *message)
{
    return {line, ScadFinding::Severity::error, QString::fromUtf8(message)};
}

ScadFinding warning(std::optional<int> line, const char *message)
{
    return {line, ScadFinding::Severity::warning, QString::fromUtf8(message)};
}

} // namespace

// The macro specialises a Qt template, so it stands at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Findings)

// The message that hands a failed build to the agent, block by block.
class FixRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void message_data()
    {
        QTest::addColumn<std::optional<QString>>("script");
        QTest::addColumn<Findings>("findings");
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("tail");
        QTest::addColumn<QString>("message");
        const std::optional<QString> gear = QStringLiteral("gear.scad");
        QTest::newRow("nothing found, empty log")
            << gear << Findings {} << "" << FixRequest::tailLines << opening + "\n\n" + closing;
        // The empty optional is spelled with its type because the type of each value must match
        // its column. The opening is written out, as the shared one names gear.scad.
        QTest::newRow("no script open") << std::optional<QString>() << Findings {} << "" << 40
                                        << "Fix the OpenSCAD script so it builds.\n\n" + closing;
        QTest::newRow("errors in order, warnings left out")
            << gear
            << Findings {error(12, "Parser error: syntax error"), warning(3, "unused x"),
                   error(std::nullopt, "No top-level geometry to render")}
            << "ERROR: Parser error in file gear.scad, line 12\n"
            << 40
            << opening
                + "\n\nErrors:\n- line 12: Parser error: syntax error\n- No top-level geometry "
                  "to render\n\n"
                + logBlock("ERROR: Parser error in file gear.scad, line 12") + "\n\n" + closing;
        QTest::newRow("only warnings") << gear << Findings {warning(1, "a"), warning(2, "b")} << ""
                                       << 40 << opening + "\n\n" + closing;
        // The last 40 of 100 lines start at 100 - 40 + 1 = 61.
        QTest::newRow("a log of 100 lines, tail of 40")
            << gear << Findings {} << numbered(1, 100) << 40
            << opening + "\n\n" + logBlock(numbered(61, 100)) + "\n\n" + closing;
        QTest::newRow("a log shorter than the tail")
            << gear << Findings {} << numbered(1, 3) << 40
            << opening + "\n\n" + logBlock(numbered(1, 3)) + "\n\n" + closing;
        QTest::newRow("the line break at the end counts as a line")
            << gear << Findings {} << numbered(1, 5) + "\n"
            << 3 << opening + "\n\n" + logBlock(numbered(4, 5)) + "\n\n" + closing;
        // White space alone gives no log block at all, not an empty fence.
        QTest::newRow("only blank lines") << gear << Findings {} << "\n  \n\t\n\n"
                                          << 40 << opening + "\n\n" + closing;
        // The carriage returns must be gone from the message; the final break counts here too, so
        // three lines give "two" and "three".
        QTest::newRow("Windows line breaks")
            << gear << Findings {} << "one\r\ntwo\r\nthree\r\n"
            << 3 << opening + "\n\n" + logBlock("two\nthree") + "\n\n" + closing;
        // The longest run in the log has four backticks, so the fence gets five and the log cannot
        // close it.
        QTest::newRow("backticks in the log get a longer fence")
            << gear << Findings {} << "ECHO: \"````\"" << 40
            << opening + "\n\n" + logBlock("ECHO: \"````\"", "`````") + "\n\n" + closing;
        QTest::newRow("a tail of no lines")
            << gear << Findings {} << numbered(1, 4) << 0 << opening + "\n\n" + closing;
    }

    void message()
    {
        QFETCH(std::optional<QString>, script);
        QFETCH(Findings, findings);
        QFETCH(QString, log);
        QFETCH(int, tail);
        // This local variable hides the slot of the same name, so the call below needs its
        // FixRequest:: prefix.
        QFETCH(QString, message);
        QCOMPARE(FixRequest::message(script, findings, log, tail), message);
    }
};

TOLVAN_TEST_MAIN(FixRequestTest)
#include "tst_fixrequest.moc"
