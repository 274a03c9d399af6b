#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// What the sheets share that edit a name the library keeps for them (a new model's, a renamed
// project's): the title as heading with a note under it, a form whose first row is the name
// field, whatever the sheet adds, the library's refusal, and Cancel with the confirming button.
// The field has the focus when the sheet shows, and Return in it confirms like the button.
class LibraryNameSheet : public QDialog
{
    Q_OBJECT

protected:
    // `note` is in `format`; the field starts with `name`.
    LibraryNameSheet(const QString &title, const QString &note, Qt::TextFormat format,
        const QString &name, const QString &placeholder, QWidget *parent);

    QVBoxLayout *column() const { return m_column; }
    QFormLayout *form() const { return m_form; }
    // Ends the sheet with the refusal and the buttons: the confirming button and Return in the
    // field call `confirm`, and each edit of the field goes to `setName`, while `model`, which
    // keeps the name, lives.
    void addButtons(QObject *model, const QString &confirmText, std::function<void()> confirm,
        std::function<void(const QString &)> setName);
    // Shows the library's name, leaving the field alone while it reads so, whether it can be
    // confirmed, and the refusal.
    void showName(const QString &name, bool confirmable, const std::optional<QString> &error);

    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_column;
    QFormLayout *m_form;
    QLineEdit *m_field;
    QLabel *m_error = nullptr;
    QPushButton *m_confirm = nullptr;
};
