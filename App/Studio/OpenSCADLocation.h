#pragma once

#include <QObject>
#include <QString>

#include <optional>

class SettingsWriter;

// Where the window finds OpenSCAD: the "openscadPath" setting, the OpenSCAD executable the user
// chose, empty when the choice is left to the environment. Its one home: the window reads and
// writes it here only, and is told of every change, whoever made it, by pathChanged. The
// executable is looked up afresh at every question, so the answers follow the disk as it is.
// Main thread only.
class OpenSCADLocation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)

public:
    // `openscad` is the environment's executable, used while the setting is empty; none searches
    // the standard places.
    OpenSCADLocation(
        SettingsWriter &settings, std::optional<QString> openscad, QObject *parent = nullptr);

    QString path() const;
    void setPath(const QString &path);
    // The executable that the setting, or else the environment, names.
    std::optional<QString> locate() const;
    // The executable a value of the setting would name (a path still being typed, or the empty
    // text for the automatic choice): a non-empty value alone, else the environment's
    // executable, else the first of the standard places. File tests only.
    std::optional<QString> locate(const QString &setting) const;
    bool missing() const;
    // Why no OpenSCAD was found, for the setting as it is.
    QString notFound() const;

Q_SIGNALS:
    void pathChanged();

private:
    static inline const QString openscadPathKey = QStringLiteral("openscadPath");

    SettingsWriter &m_settings;
    std::optional<QString> m_openscad;
};
