#include "App/Window/KeyMonitor.h"

#include "App/Studio/QuickLook.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Text fields, the script editor and controls use the keys themselves (Space presses a button).
bool takesKeys(const QWidget *focus)
{
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus)
        || qobject_cast<const QAbstractSpinBox *>(focus) || qobject_cast<const QComboBox *>(focus)
        || qobject_cast<const QAbstractButton *>(focus)
        || qobject_cast<const QAbstractSlider *>(focus);
}

} // namespace

KeyMonitor::KeyMonitor(QuickLook &quickLook, QWidget *mainWindow, QObject *parent)
    : QObject(parent)
    , m_quickLook(quickLook)
    , m_mainWindow(mainWindow)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // A press travels from the focus widget up through its parents; only its first stop counts.
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *focus = QApplication::focusWidget();
    if (!widget || (focus ? widget != focus : !widget->isWindow()))
        return QObject::eventFilter(watched, event);
    const auto *press = static_cast<QKeyEvent *>(event);
    StudioKey key;
    key.key = press->key();
    key.modifiers = press->modifiers();
    key.text = press->text();
    key.inMainWindow = m_mainWindow && widget->window() == m_mainWindow;
    key.sheetOpen = QApplication::activeModalWidget() != nullptr;
    key.focusTakesKeys = focus && takesKeys(focus);
    return m_quickLook.handleKey(key);
}
