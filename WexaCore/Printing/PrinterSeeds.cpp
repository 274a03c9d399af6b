#include "WexaCore/Printing/Printer.h"

#include <array>

const QList<Printer> &Printer::seeds()
{
    struct Seed
    {
        const char *name;
        double width;
        double depth;
        double height;
    };
    static constexpr std::array<Seed, 15> table {{
        {"Bambu A1 mini", 180, 180, 180},
        {"Bambu A1", 256, 256, 256},
        {"Bambu P1S / X1C", 256, 256, 256},
        {"Bambu H2S", 340, 320, 340},
        {"Prusa MK4S", 250, 210, 220},
        {"Prusa Core One", 250, 220, 270},
        {"Prusa XL", 360, 360, 360},
        {"Creality K1C", 220, 220, 250},
        {"Creality K2 Plus", 350, 350, 350},
        {"Elegoo Neptune 4 Pro", 225, 225, 265},
        {"Elegoo Saturn 4 Ultra", 218, 123, 220},
        {"Anycubic Kobra 3", 250, 250, 260},
        {"Anycubic Photon Mono M7", 223, 126, 230},
        {"Qidi Plus4", 305, 305, 280},
        {"Voron 2.4 350", 350, 350, 330},
    }};
    // A function-local static is built once, and concurrent first callers wait for it.
    static const QList<Printer> catalogue = [] {
        QList<Printer> printers;
        for (const Seed &seed : table)
            printers.append(Printer(QUuid::createUuid(), QString::fromUtf8(seed.name),
                {seed.width, seed.depth, seed.height}));
        return printers;
    }();
    return catalogue;
}
