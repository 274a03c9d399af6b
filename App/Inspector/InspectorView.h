#pragma once

#include "App/Inspector/InspectorGroup.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class BuildBar;
class BuildsModel;
class InspectorSection;
class PresetRow;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ScriptModel;
class ScriptParameters;
class SymbolLabel;
class ThemedLabel;

// The parameter inspector, the pane in which the user sets the open script's values: a header
// with the count of changed values and the button that resets them all, the presets, one
// collapsible section per customizer tab and the build bar. It holds no parameter data: it shows
// the window model's and sends every change back to it. With no script open it shows nothing.
//
// Which sections are open is view state: when another script is opened only its first section
// opens; hiding and showing the pane, or the same script's schema changing, leaves them as they
// were. The sections follow the script and its schema once the window model has settled them,
// on the next turn of the event loop, so a script and its schema are never paired wrongly.
class InspectorView : public QWidget
{
    Q_OBJECT

public:
    InspectorView(const ScriptModel &script, ScriptParameters &parameters, BuildsModel &builds,
        QWidget *parent = nullptr);

    const QList<InspectorSection *> &sections() const { return m_sections; }
    QWidget *header() const { return m_header; }
    ThemedLabel *changedLabel() const { return m_changed; }
    QToolButton *resetAllButton() const { return m_resetAll; }
    PresetRow *presetRow() const { return m_presets; }
    BuildBar *buildBar() const { return m_buildBar; }
    // The centred symbol of a script without customizer parameters.
    SymbolLabel *emptySymbol() const { return m_empty; }

Q_SIGNALS:
    // The build bar's batch button was pressed; the window shows the batch sheet.
    void batchSheetRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleLayout();
    void layOut();
    void resetOpen(const QList<InspectorGroup> &groups);
    void toggle(const QString &name);
    void followValues();
    void placeEmptySymbol();

    const ScriptModel &m_script;
    ScriptParameters &m_parameters;
    QSet<QString> m_open;
    // The script for which m_open was last reset; an outer none stands for "never".
    std::optional<std::optional<QString>> m_loaded;
    bool m_layoutDue = false;
    QWidget *m_header;
    ThemedLabel *m_changed;
    QToolButton *m_resetAll;
    QScrollArea *m_scroll;
    PresetRow *m_presets;
    QVBoxLayout *m_blocks;
    QList<QWidget *> m_blockWidgets;
    QList<InspectorSection *> m_sections;
    QWidget *m_footer;
    BuildBar *m_buildBar;
    SymbolLabel *m_empty;
};
