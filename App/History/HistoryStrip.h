#pragma once

#include "App/History/HistoryModels.h"

#include <QWidget>

class CardView;
class ExportList;
class QLabel;
class QStackedWidget;
class QToolButton;

// The pane under the stage with the open script's kept builds: on the left the count of builds,
// the "Exported only" filter and the row of cards, newest first, a stack's builds sharing one
// card; on the right the column of every exported file, newest first. It shows what the builds
// hold and changes them only through the members it is given; when the build on the stage
// changes to one of another card, that card scrolls to the middle of the row.
class HistoryStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int exportsWidth = 280;

    explicit HistoryStrip(const HistoryModels &models, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

    CardView &cardView() const { return *m_cards; }
    ExportList &exportList() const { return *m_exports; }
    QToolButton &exportedOnlyToggle() const { return *m_exportedOnly; }
    // The header counts as shown.
    QString buildCount() const;
    QString exportCount() const;
    bool showsEmptyBuilds() const;
    bool showsEmptyExports() const;

Q_SIGNALS:
    // A file should be shown in the file manager: an export, or a build's stored mesh.
    void revealRequested(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void applyColours();

    BuildHistory &m_history;
    QLabel *m_buildsTitle;
    QLabel *m_buildCount;
    QToolButton *m_exportedOnly;
    QStackedWidget *m_cardArea;
    CardView *m_cards;
    QLabel *m_noBuilds;
    QWidget *m_rule;
    QLabel *m_exportsTitle;
    QLabel *m_exportCount;
    QStackedWidget *m_exportArea;
    ExportList *m_exports;
    QLabel *m_noExports;
    QWidget *m_topRule;
};
