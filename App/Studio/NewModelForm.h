#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class LibraryModel;

// The new model sheet: whether it is shown, the name typed in it and why the last try failed,
// and the making of the new project in the library folder, which joins the library and opens.
// Main thread only.
class NewModelForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showNewModel READ showNewModel WRITE setShowNewModel NOTIFY showNewModelChanged)
    Q_PROPERTY(
        QString newModelName READ newModelName WRITE setNewModelName NOTIFY newModelNameChanged)
    Q_PROPERTY(std::optional<QString> newModelError READ newModelError NOTIFY newModelErrorChanged)

public:
    // `open` opens a script as the window does (asking to leave unsaved text first).
    NewModelForm(LibraryModel &library, std::function<void(const QString &)> open,
        QObject *parent = nullptr);

    // Shows the sheet with a name no project has yet and no error.
    void startNewModel();
    void createModel();

    bool showNewModel() const { return m_showNewModel; }
    void setShowNewModel(bool shown);
    const QString &newModelName() const { return m_newModelName; }
    void setNewModelName(const QString &name);
    const std::optional<QString> &newModelError() const { return m_newModelError; }

Q_SIGNALS:
    void showNewModelChanged();
    void newModelNameChanged();
    void newModelErrorChanged();

private:
    LibraryModel &m_library;
    std::function<void(const QString &)> m_open;
    bool m_showNewModel = false;
    QString m_newModelName;
    std::optional<QString> m_newModelError;
};
