#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Presents a sheet on a window while a field of the window model asks for it: a new sheet each
// time the field turns on, window-modal and opened with open(); closing the sheet (Cancel,
// Escape, its own action) turns the field off, and turning the field off closes the sheet. The
// owner calls follow() whenever the field changes.
class SheetPresenter : public QObject
{
    Q_OBJECT

public:
    struct Field
    {
        // Whether the sheet is asked for.
        std::function<bool()> wanted;
        // The sheet was closed by the user or by itself.
        std::function<void()> dismissed;
        // A new sheet on the window, which owns it.
        std::function<QDialog *(QWidget *window)> make;
    };

    // Belongs to the window.
    SheetPresenter(QWidget *window, Field field);

    QDialog *sheet() const { return m_sheet; }
    void follow();

private:
    QWidget *m_window;
    Field m_field;
    QPointer<QDialog> m_sheet;
};
