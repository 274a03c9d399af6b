#pragma once

#include "App/Stage/PillButton.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

// The notice of the includes that cannot be found. A click opens a list of their names under
// it, with where they are looked for; a second click or a click elsewhere closes it.
class IncludeWarning : public PillButton
{
    Q_OBJECT

public:
    explicit IncludeWarning(const QStringList &files, QWidget *parent = nullptr);

    // "1 include missing", "3 includes missing".
    static QString text(qsizetype count);

    const QStringList &files() const { return m_files; }
    // The list is open.
    bool isShown() const { return m_list; }
    QFrame *list() const { return m_list; }

private:
    void toggle();

    QStringList m_files;
    QPointer<QFrame> m_list;
};
