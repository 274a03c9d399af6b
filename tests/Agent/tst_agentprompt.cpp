/*
 * Checks the system prompt text against the code around it. One group of tests compares the
 * assembled prompt with the fixed base plus the expected tail for each combination of open path
 * and brief. The others scan the base alone: its characters and line shapes, words that must not
 * occur in it, and the tool names it uses. Those names are compared with the tool catalogue in
 * both directions, so renaming a tool in only one of the two places makes a test fail.
 */
#include "TolvanTest.h"

#include "WexaCore/Agent/AgentPrompt.h"
#include "WexaCore/Agent/ToolCatalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The tool names in the fixed text: words of lower-case letters joined by "_".
QSet<QString> toolWords(const QString &text)
{
    // At least one underscore is required, so "web_search" is found while a one-word tool name
    // such as "build" passes unnoticed. The pattern is static so that it is compiled once.
    static const QRegularExpression word(QStringLiteral("\\b[a-z]+(?:_[a-z]+)+\\b"));
    QSet<QString> found;
    for (const QRegularExpressionMatch &match : word.globalMatch(text))
        found.insert(match.captured());
    return found;
}

// An unknown name gives an empty object, in which each further key lookup also comes out empty, so
// the caller's check for a property fails instead of crashing.
QJsonObject definition(const QString &name)
{
    for (const QJsonValue &tool : AgentTools::definitions()) {
        if (tool[QStringLiteral("name")].toString() == name)
            return tool.toObject();
    }
    return {};
}

} // namespace

// The system prompt: its fixed part and what follows it.
class AgentPromptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void system_data()
    {
        // No path and an empty path are separate inputs that must lead to the same sentence.
        QTest::addColumn<std::optional<QString>>("openPath");
        QTest::addColumn<QString>("brief");
        QTest::addColumn<QString>("after");
        const QString brief = QStringLiteral("## The project folder\n\nFolder: /home/a/Box\n");
        QTest::newRow("nothing open") << std::optional<QString>() << ""
                                      << "\n\nNothing is open in the window.";
        QTest::newRow("an empty path is nothing open") << std::optional<QString>("") << ""
                                                       << "\n\nNothing is open in the window.";
        // The brief ends in a newline and so does the expected prompt: the brief is appended
        // exactly as given, after one blank line.
        QTest::newRow("open script and brief, nothing added after the brief")
            << std::optional<QString>("/home/a/Box/src/main.scad") << brief
            << "\n\nThe model open in the window is /home/a/Box/src/main.scad.\n\n" + brief;
        QTest::newRow("open script, empty brief")
            << std::optional<QString>("/tmp/gear.scad") << ""
            << "\n\nThe model open in the window is /tmp/gear.scad.";
    }

    void system()
    {
        QFETCH(std::optional<QString>, openPath);
        QFETCH(QString, brief);
        QFETCH(QString, after);
        const QString prompt = AgentPrompt::system(openPath, brief);
        QCOMPARE(prompt, AgentPrompt::base() + after);
    }

    void basePlainText()
    {
        const QString &base = AgentPrompt::base();
        QVERIFY(!base.isEmpty());
        QVERIFY(!base.endsWith(QLatin1Char('\n')));
        // Checked one character at a time so that a failure prints the offending one; a curly
        // quote or a long dash fails here.
        for (const QChar c : base)
            QVERIFY2(c.unicode() < 128 && (c.isPrint() || c == u'\n'), qPrintable(QString(c)));
        // Lines may not begin or end with blanks. A bullet passes on its "- " alone, so blanks at
        // its end are not noticed.
        for (const QString &line : base.split(QLatin1Char('\n')))
            QVERIFY2(
                line == line.trimmed() || line.startsWith(QStringLiteral("- ")), qPrintable(line));
    }

    // The prompt speaks of this application on this system; words of another platform, or the
    // name of a pane this window does not show, would send the user looking for what is not
    // there.
    void baseSpeaksOfThisPlatform_data()
    {
        QTest::addColumn<QString>("word");
        // The escaped sign is the Command key symbol, which is why the words are read as UTF-8.
        for (const char *word : {"macOS", "Mac", "Finder", "Cmd", "Command-", "Option-", "\u2318",
                 "Application Support", "Dock", "inspector"})
            QTest::newRow(word) << QString::fromUtf8(word);
    }

    void baseSpeaksOfThisPlatform()
    {
        QFETCH(QString, word);
        // This is a substring search that respects case: "Mac" would also match inside "Machine",
        // but "dock" does not match "Dock".
        QVERIFY2(!AgentPrompt::base().contains(word, Qt::CaseSensitive), qPrintable(word));
    }

    void baseNamesRealTools()
    {
        const QStringList names = AgentTools::names();
        const QSet<QString> catalogue(names.cbegin(), names.cend());
        const QSet<QString> mentioned = toolWords(AgentPrompt::base());
        // First direction: a name with an underscore in the text must exist as a tool.
        for (const QString &name : mentioned)
            QVERIFY2(catalogue.contains(name), qPrintable(name));
        // Second direction: these tools must be in the catalogue and also be mentioned in the
        // text. A tool dropped from either side is reported by name.
        for (const char *needed : {"list_models", "list_files", "create_project",
                 "duplicate_project", "write_file", "replace_model", "run_command", "read_image",
                 "screenshot", "web_search", "export_model"}) {
            QVERIFY2(catalogue.contains(QString::fromLatin1(needed)), needed);
            QVERIFY2(AgentPrompt::base().contains(QString::fromLatin1(needed)), needed);
        }
    }

    // The text says the two writing tools are dry runs until `apply`; the catalogue must agree.
    void dryRunToolsTakeApply_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("write_file") << "write_file";
        QTest::newRow("replace_model") << "replace_model";
    }

    void dryRunToolsTakeApply()
    {
        QFETCH(QString, tool);
        const QJsonObject properties
            = definition(tool)[QStringLiteral("inputSchema")][QStringLiteral("properties")]
                  .toObject();
        QVERIFY2(properties.contains(QStringLiteral("apply")), qPrintable(tool));
        // The text must name the pair joined by "and"; either order passes, since each tool may
        // stand before or after the word.
        QVERIFY(AgentPrompt::base().contains(tool + QStringLiteral(" and "))
            || AgentPrompt::base().contains(QStringLiteral("and ") + tool));
    }
};

TOLVAN_TEST_MAIN(AgentPromptTest)
#include "tst_agentprompt.moc"
