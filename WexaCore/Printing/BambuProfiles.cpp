#include "WexaCore/Printing/BambuProfiles.h"

#include <QFile>
#include <QStringDecoder>

#include <array>

// The profiles are compiled into this library; in a static build nothing else references them, so
// they are registered here, once, before the first lookup.
static void registerProfiles()
{
    Q_INIT_RESOURCE(profiles);
}

namespace BambuProfiles {

std::optional<QString> resource(const QString &printerName)
{
    static const std::array<std::pair<const char *, const char *>, 4> catalogue {{
        {"Bambu H2S", "bambu-h2s"},
        {"Bambu A1", "bambu-a1"},
        {"Bambu A1 mini", "bambu-a1mini"},
        {"Bambu P1S / X1C", "bambu-p1s"},
    }};
    for (const auto &[name, base] : catalogue) {
        if (printerName == QLatin1String(name))
            return QString::fromLatin1(base);
    }
    return std::nullopt;
}

std::optional<BambuProfile> profile(const std::optional<Printer> &printer)
{
    if (!printer)
        return std::nullopt;
    const std::optional<QString> base = resource(printer->name);
    if (!base)
        return std::nullopt;
    static const bool registered = (registerProfiles(), true);
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/profiles/%1.json").arg(*base));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(file.readAll());
    if (utf8.hasError())
        return std::nullopt;
    return BambuProfile(text, version, printer->bed);
}

} // namespace BambuProfiles
