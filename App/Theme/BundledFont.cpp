#include "App/Theme/BundledFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

// In a static build the linker drops the resource's initialiser unless asked for.
static void initFontResource()
{
    Q_INIT_RESOURCE(fonts);
}

namespace BundledFont {

void registerFonts()
{
    initFontResource();
    for (const char *name : {"JetBrainsMono-Regular", "JetBrainsMono-Bold"}) {
        const QString resource = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(name));
        if (QFile::exists(resource))
            QFontDatabase::addApplicationFont(resource);
    }
}

} // namespace BundledFont
