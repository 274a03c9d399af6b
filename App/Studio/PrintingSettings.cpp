// The printers and slicers of the window's settings: read at start and stored after every change.

#include "App/Studio/ServiceSettings.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/SettingsWriter.h"

#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Printing/SlicerCatalog.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

// The printers come first and at once. The slicers come from the settings if stored there, or else
// from a search that goes on after this method returns.
void ServiceSettings::readPrinting()
{
    const UserDefaults &defaults = m_settings.defaults();
    // Anything but an object is refused by the decoder just as absent data is.
    std::optional<QByteArray> stored;
    if (const std::optional<QJsonValue> json = defaults.jsonValue(printersKey);
        json && json->isObject())
        stored = QJsonDocument(json->toObject()).toJson(QJsonDocument::Compact);
    PrinterList printers = PrinterList::decode(stored);
    // No stored version counts as 0. Storing the current one means the missing seeds are added
    // once per version, so a seed the user deleted does not return at every start.
    if (defaults.intValue(seedVersionKey).value_or(0) < PrinterList::seedVersion) {
        printers.addMissingSeeds();
        m_settings.writeInt(seedVersionKey, PrinterList::seedVersion);
    }
    // This also writes the list back, so the seeds just added are stored too.
    setPrinters(printers);

    if (const std::optional<QList<Slicer>> slicers = storedSlicers()) {
        setSlicers(*slicers);
        takeStoredDefaultSlicer();
    } else {
        findSlicersTask();
    }
}

std::optional<QList<Slicer>> ServiceSettings::storedSlicers() const
{
    const std::optional<QJsonValue> json = m_settings.defaults().jsonValue(slicersKey);
    return json ? Slicer::listFromJson(*json) : std::nullopt;
}

QCoro::Task<> ServiceSettings::findSlicersTask()
{
    // Reading every desktop entry of the machine would hold up the first start.
    QPointer<ServiceSettings> self(this);
    auto finding
        = OffThread::run([] { return SlicerCatalog::installed(Applications::installed()); });
    const QList<Slicer> found = co_await std::move(finding);
    // A list set meanwhile is stored, and is the user's choice.
    if (!self || storedSlicers())
        co_return;
    setSlicers(found);
    takeStoredDefaultSlicer();
}

// Needs the slicers to be set first, since the first of them is the fallback when no name is
// stored. A stored name is taken as it is, even if no slicer bears it, and with no slicers the
// default is empty.
void ServiceSettings::takeStoredDefaultSlicer()
{
    const std::optional<QString> name = m_settings.defaults().stringValue(defaultSlicerKey);
    setDefaultSlicer(name ? *name : m_slicers.isEmpty() ? QString() : m_slicers.first().name);
}

void ServiceSettings::setPrinters(const PrinterList &printers)
{
    changeField(this, m_printers, printers, &ServiceSettings::printersChanged);
    // The encoded text is parsed back so that the setting holds a JSON object, the one form
    // readPrinting accepts.
    m_settings.writeJson(printersKey, QJsonDocument::fromJson(m_printers.encoded()).object());
}

void ServiceSettings::setSlicers(const QList<Slicer> &slicers)
{
    changeField(this, m_slicers, slicers, &ServiceSettings::slicersChanged);
    m_settings.writeJson(slicersKey, Slicer::listToJson(m_slicers));
}

void ServiceSettings::setDefaultSlicer(const QString &name)
{
    changeField(this, m_defaultSlicer, name, &ServiceSettings::defaultSlicerChanged);
    m_settings.writeString(defaultSlicerKey, name);
}

void ServiceSettings::addPrinter()
{
    // Changes are made on a copy and handed over whole, so setPrinters alone announces and stores
    // them.
    PrinterList printers = m_printers;
    const Printer added(QUuid::createUuid(), QStringLiteral("New printer"), {220, 220, 250});
    printers.upsert(added);
    printers.select(added.id);
    setPrinters(printers);
}

void ServiceSettings::deletePrinter(const QUuid &id)
{
    PrinterList printers = m_printers;
    printers.remove(id);
    setPrinters(printers);
}

void ServiceSettings::addSlicer(const QString &path)
{
    const QFileInfo file(path);
    const QString name = file.completeBaseName();
    QString target = file.absoluteFilePath();
    // For /opt/my tools/slicer-2.1.run the name is "slicer-2.1", as only the last suffix is cut.
    // If it counts as a command, the target becomes "/opt/my tools/slicer-2.1.run" with the quotes
    // included.
    Slicer slicer {QUuid::createUuid(), name, target};
    // A program's path is split like a command line, so one with blanks is quoted.
    if (slicer.kind() == Slicer::Kind::command && target.contains(QLatin1Char(' ')))
        slicer.target = QLatin1Char('"') + target + QLatin1Char('"');
    setSlicers(m_slicers + QList<Slicer> {slicer});
    if (m_defaultSlicer.isEmpty())
        setDefaultSlicer(name);
}

void ServiceSettings::addSlicerCommand()
{
    // The target starts empty, and the default slicer is left as it was.
    setSlicers(m_slicers + QList<Slicer> {{QUuid::createUuid(), QStringLiteral("Command"), {}}});
}

void ServiceSettings::deleteSlicer(const QUuid &id)
{
    QList<Slicer> slicers = m_slicers;
    slicers.removeIf([&id](const Slicer &slicer) { return slicer.id == id; });
    setSlicers(slicers);
    // The default is kept by name, not by id: of two slicers called "A", deleting one leaves "A"
    // as the default. Once the name is gone the first remaining slicer takes over, or the empty
    // name if none is left.
    const bool named = std::any_of(slicers.cbegin(), slicers.cend(),
        [this](const Slicer &slicer) { return slicer.name == m_defaultSlicer; });
    if (!named)
        setDefaultSlicer(slicers.isEmpty() ? QString() : slicers.first().name);
}
