#pragma once

// A library of real script files in a temporary folder, a fake host over it, and a way to run
// one tool call to its end and compare its answer.

#include "FakeHost.h"

#include "Providers/Settled.h"
#include "TestFiles.h"

#include "WexaCore/Agent/ToolArguments.h"
#include "WexaCore/Agent/ToolDispatch.h"
#include "WexaCore/Scripts/ScriptSettings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace AgentFixture {

inline const QByteArray boxScript = QByteArrayLiteral("/* [Size] */\n"
                                                      "// Outer width\n"
                                                      "width = 20; // [10:100]\n"
                                                      "// With a lid\n"
                                                      "lid = true;\n"
                                                      "/* [Look] */\n"
                                                      "label = \"Box\";\n"
                                                      "cube([width, width, 10]);\n");
// Spelled with an escape: moc skips the classes of a file holding a quote and a hash.
inline const QByteArray readme = QByteArrayLiteral("\x23 Box\n");
inline const QByteArray looseScript = QByteArrayLiteral("size = 5;\ncube(size);\n");

// The text as it stands inside a JSON string, without the quotes around it.
inline QString quoted(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(2, array.size() - 4));
}

// What a call ended with: its text, or the sentence it failed with.
struct Outcome
{
    QString text;
    QString error;
};

struct World
{
    QTemporaryDir folder;
    QString lib = folder.path() + QStringLiteral("/library");
    QString store = folder.path() + QStringLiteral("/store");
    QString box = lib + QStringLiteral("/Box/src/main.scad");
    QString loose = lib + QStringLiteral("/loose.scad");
    QString gone = lib + QStringLiteral("/Gone/src/main.scad");
    std::unique_ptr<FakeHost> host;

    World()
    {
        TestFiles::write(box, boxScript);
        TestFiles::write(loose, looseScript);
        TestFiles::write(lib + QStringLiteral("/Box/README.md"), readme);
        QDir().mkpath(store);
        ScriptSettings editable;
        editable.editable = true;
        editable.write(box);
        host = std::make_unique<FakeHost>(lib, store);
        host->imported = {box, loose, gone};
    }

    // $LIB, $STORE, $BOX and $LOOSE spelled out.
    QString expand(QString text) const
    {
        return text.replace(QStringLiteral("$BOX"), box)
            .replace(QStringLiteral("$LOOSE"), loose)
            .replace(QStringLiteral("$LIB"), lib)
            .replace(QStringLiteral("$STORE"), store);
    }

    // Time stamps and build ids made during the call, as $STAMP and $ID.
    static QString normalised(QString text)
    {
        static const QRegularExpression stamp(
            QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d[-:]\\d\\d[-:]\\d\\dZ"));
        static const QRegularExpression id(
            QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
        return text.replace(stamp, QStringLiteral("$STAMP")).replace(id, QStringLiteral("$ID"));
    }

    Outcome call(const QString &name, const QString &arguments, ToolCaller caller = {})
    {
        const Settled<QString> settled = QCoro::waitFor(settle(AgentTools::call(
            name, AgentTools::arguments(expand(arguments)), host.get(), std::move(caller))));
        return Outcome {settled.value.value_or(QString()), settled.error};
    }

    // Opens a model as the window would before the call.
    void open(const QString &path)
    {
        QCoro::waitFor(host->load(path));
        host->calls.clear();
    }
};

} // namespace AgentFixture
