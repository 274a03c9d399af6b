#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class BuildsModel;
class ColourSwatches;
class QCheckBox;
class QLabel;
class QSpinBox;
class ScriptModel;
class SegmentedPicker;
class ServiceSettings;
class ThemeSettings;

// The General pane of the settings window: the appearance, the accent colour, format on save,
// the facets of a preview, the switch of the usage counts and the version. Every control writes
// its setting at once through the model that keeps it (the usage switch through the services,
// which also clear the queued counts), and the controls follow the settings, however they
// change.
class GeneralPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fewestFacets = 3;
    static constexpr int mostFacets = 64;
    // What the usage switch's text says is sent, every kind of event and every field.
    static const QString usageText;

    // None is owned; all must outlive the pane.
    GeneralPane(ThemeSettings &theme, ScriptModel &script, BuildsModel &builds,
        ServiceSettings &services, QWidget *parent = nullptr);

    // "dev" without a version, the version, then the build in parentheses when there is one.
    static QString appVersion(
        const std::optional<QString> &version, const std::optional<QString> &build);
    // The program's own version text.
    static QString appVersion();

    SegmentedPicker *appearance() const { return m_appearance; }
    ColourSwatches *accent() const { return m_accent; }
    QCheckBox *formatOnSave() const { return m_formatOnSave; }
    QSpinBox *previewFacets() const { return m_facets; }
    QCheckBox *shareUsage() const { return m_shareUsage; }
    QLabel *version() const { return m_version; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void follow();
    // The appearance symbols in the text colour of the appearance shown.
    void tintIcons();

    ThemeSettings &m_theme;
    ScriptModel &m_script;
    BuildsModel &m_builds;
    ServiceSettings &m_services;
    SegmentedPicker *m_appearance;
    ColourSwatches *m_accent;
    QCheckBox *m_formatOnSave;
    QSpinBox *m_facets;
    QCheckBox *m_shareUsage;
    QLabel *m_version;
};
