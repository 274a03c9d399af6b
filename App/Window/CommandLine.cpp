/*
 * Turns the arguments into a CommandLine value and leaves printing and exiting to the caller. A
 * parse error wins over help, help over version, and files are collected when none of these
 * applies.
 */
#include "App/Window/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

CommandLine CommandLine::read(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tolvan, a studio for parametric OpenSCAD models. The scripts named are "
                       "opened in the window that already runs, or in a new one."));
    // Qt's own help option would add --help-all, whose text (Qt's options) only Qt can print.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Prints this help."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Prints the version."));
    parser.addOptions({help, version});
    parser.addPositionalArgument(QStringLiteral("files"),
        QStringLiteral("OpenSCAD scripts (.scad) to open."), QStringLiteral("[files...]"));

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.ask = Ask::refused;
        // Both values go into one arg() call, so a "%2" the user typed that is repeated in the
        // error text is not replaced.
        line.text = QStringLiteral("%1 Run \"%2 --help\" for the options it takes.")
                        .arg(parser.errorText(),
                            arguments.isEmpty() ? QStringLiteral("tolvan")
                                                : QFileInfo(arguments.first()).fileName());
    } else if (parser.isSet(help)) {
        line.ask = Ask::help;
        line.text = parser.helpText();
    } else if (parser.isSet(version)) {
        line.ask = Ask::version;
        line.text = versionText() + QLatin1Char('\n');
    } else {
        // Paths are resolved against this process's current directory, as a window already running
        // may have another: in /home/me, "a.scad" becomes "/home/me/a.scad". The file need not
        // exist.
        for (const QString &file : parser.positionalArguments())
            line.files << QFileInfo(file).absoluteFilePath();
    }
    return line;
}

QString CommandLine::versionText()
{
    return QStringLiteral("Tolvan " TOLVAN_VERSION);
}
