/*
 * Checks colours, palette, symbols and fonts by setting the application-wide theme and reading
 * back what a widget would get. Colour tests turn text into a colour and compare the bare RGB
 * value; symbol tests draw small pixmaps and inspect single pixels. Appearance and accent are
 * shared by the whole process, so a test that changes them affects the next one unless they are
 * put back. The light appearance is restored after every test, the accent by the one test that
 * sets it.
 */
#include "App/Theme/Accent.h"
#include "App/Theme/BundledFont.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QtTest>

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so the dark rows cannot leak
    // into later tests. It does not reset the accent.
    void cleanup() { Theme::setAppearance(Theme::Appearance::light); }

    // Accepted is exactly six hex digits, with one optional hash and blanks around them. Anything
    // else gives the theme's accent instead of an error or a partly read colour.
    void accentColourFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("expected");
        const QRgb themeAccent = 0xC55100;
        QTest::newRow("with hash") << "#1A9951" << QRgb(0x1A9951);
        QTest::newRow("without hash") << "1a9951" << QRgb(0x1A9951);
        QTest::newRow("blanks around") << " \t#1A9951 \t" << QRgb(0x1A9951);
        QTest::newRow("five digits") << "#1A995" << themeAccent;
        QTest::newRow("seven digits") << "#1A99510" << themeAccent;
        QTest::newRow("letter past F") << "#1A99G1" << themeAccent;
        // This text and "0x1A99" below are six characters long, and QString's own hexadecimal
        // conversion accepts both, so a length check followed by that conversion would not be
        // enough.
        QTest::newRow("sign") << "+1A995" << themeAccent;
        QTest::newRow("hex prefix") << "0x1A99" << themeAccent;
        QTest::newRow("inner blank") << "#1A 951" << themeAccent;
        QTest::newRow("two hashes") << "##1A9951" << themeAccent;
        QTest::newRow("empty") << "" << themeAccent;
    }
    void accentColourFromText()
    {
        QFETCH(QString, text);
        QFETCH(QRgb, expected);
        // The mask drops the alpha byte: an opaque 0xFF1A9951 becomes 0x1A9951, the form used in
        // the rows. Alpha is checked on its own in the next step.
        QCOMPARE(Accent::color(text).rgb() & 0xFFFFFF, expected);
        QCOMPARE(Accent::color(text).alpha(), 255);
    }

    void accentTextRoundTrips_data()
    {
        QTest::addColumn<QString>("digits");
        // "000000" and "0a6d37" lose digits if leading zeros are not padded, and the lower-case
        // rows must come back in capitals: "c55100" gives "#C55100".
        for (const char *digits : {"000000", "FFFFFF", "c55100", "0a6d37", "7F8081"})
            QTest::newRow(digits) << QString::fromLatin1(digits);
    }
    void accentTextRoundTrips()
    {
        QFETCH(QString, digits);
        QCOMPARE(Accent::hex(Accent::color(digits)), QLatin1Char('#') + digits.toUpper());
    }

    void accentDefaults()
    {
        QCOMPARE(Accent::defaultHex(), QStringLiteral("#C55100"));
        // A default-made QColor is invalid. It has to give the default accent, not the black that
        // its zero channels would suggest.
        QCOMPARE(Accent::hex(QColor()), QStringLiteral("#C55100"));
    }

    void readableText_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("black");
        QTest::newRow("white") << "#FFFFFF" << true;
        QTest::newRow("warm light") << "#FFEDD9" << true;
        QTest::newRow("light grey") << "#9E9E9E" << true;
        QTest::newRow("black") << "#000000" << false;
        QTest::newRow("accent") << "#C55100" << false;
        QTest::newRow("success") << "#1A9951" << false;
        // The change from white to black text lies between this grey and #9E9E9E. The rule is not
        // simply the higher WCAG contrast: this grey has about 5.3 to 1 against black and only 4.0
        // against white, yet white is expected.
        QTest::newRow("subtle text") << "#7D8085" << false;
    }
    void readableText()
    {
        QFETCH(QString, colour);
        QFETCH(bool, black);
        QCOMPARE(Accent::fg(Accent::color(colour)), black ? QColor(Qt::black) : QColor(Qt::white));
    }

    // The same tokens are read after each switch, so they must look up the current appearance and
    // not keep an earlier colour. The accent stays the same in both, while the palette and the
    // icon theme follow.
    void tokensFollowTheAppearance()
    {
        Theme::setAppearance(Theme::Appearance::dark);
        QCOMPARE(QColor(Theme::Colors::text).rgb() & 0xFFFFFF, QRgb(0xEFF0F2));
        QCOMPARE(QColor(Theme::Colors::accent).rgb() & 0xFFFFFF, QRgb(0xC55100));
        QCOMPARE(
            QApplication::palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, QRgb(0xEFF0F2));
        QCOMPARE(QIcon::themeName(), QStringLiteral("breeze-dark"));

        Theme::setAppearance(Theme::Appearance::light);
        QCOMPARE(QColor(Theme::Colors::text).rgb() & 0xFFFFFF, QRgb(0x1E1F21));
        QCOMPARE(QColor(Theme::Colors::accent).rgb() & 0xFFFFFF, QRgb(0xC55100));
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFF, QRgb(0xFCFDFD));
        QCOMPARE(QIcon::themeName(), QStringLiteral("breeze"));
    }

    void paletteCarriesTheUsersAccent()
    {
        Theme::setAccent(Accent::color(QStringLiteral("#FFEDD9")));
        QCOMPARE(Theme::accent().rgb() & 0xFFFFFF, QRgb(0xFFEDD9));
        const QPalette palette = QApplication::palette();
        QCOMPARE(palette.color(QPalette::Highlight).rgb() & 0xFFFFFF, QRgb(0xFFEDD9));
        // A light accent takes dark text, so selected rows stay readable.
        QCOMPARE(palette.color(QPalette::HighlightedText), QColor(Qt::black));
        // Puts the standard accent back by hand, since cleanup resets only the appearance.
        Theme::setAccent(Theme::Colors::accent);
    }

    void everySymbolHasAThemeIcon()
    {
        Theme::setAppearance(Theme::Appearance::light);
        const QStringList symbols = Symbols::symbols();
        // Guards the loop below, which would pass without checking anything if the list were
        // empty.
        QVERIFY(symbols.contains(QStringLiteral("hammer")));
        for (const QString &symbol : symbols) {
            QVERIFY2(QIcon::hasThemeIcon(Symbols::themeName(symbol)), qPrintable(symbol));
            QVERIFY2(!Symbols::icon(symbol).pixmap(22).isNull(), qPrintable(symbol));
        }
        // An unknown symbol gives a null icon, and a trailing dot is enough to make a name
        // unknown: the lookup does not fall back to the nearest match.
        QVERIFY(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
        QVERIFY(Symbols::themeName(QStringLiteral("hammer.")).isEmpty());
    }

    // Small glyphs are tinted whole, so a symbol must be its shape on a clear ground at every
    // small size: an icon drawn as a badge on a filled square turns into a coloured block.
    void smallSymbolsAreShapes_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("side");
        // Eleven symbols at seven sizes make 77 rows, named like "photo at 8", so a failure tells
        // which drawing is wrong.
        for (const char *symbol : {"checkmark", "xmark", "chevron.right", "photo", "doc.text",
                 "arrow.up", "stop.fill", "plus", "trash", "doc.on.doc", "arrow.clockwise"}) {
            for (int side : {8, 11, 12, 14, 16, 17, 22}) {
                QTest::addRow("%s at %d", symbol, side) << QString::fromLatin1(symbol) << side;
            }
        }
    }

    // Compares the tinted drawing with the untinted icon pixel by pixel. Only alpha is compared,
    // because tinting changes the colour on purpose.
    void smallSymbolsAreShapes()
    {
        QFETCH(QString, symbol);
        QFETCH(int, side);
        const QImage drawn = SymbolPixmap::tinted(symbol, side, Qt::red, 1)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!drawn.isNull());
        // A symbol of one colour keeps its coverage: thin strokes never fade.
        const QImage icon
            = Symbols::icon(symbol).pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32);
        // Must come before the loop, which uses the same x and y for both images.
        QCOMPARE(icon.size(), drawn.size());
        int clear = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                clear += qAlpha(drawn.pixel(x, y)) == 0;
                // A difference of one step in 255 is allowed, enough for rounding when the colour
                // is replaced but not for a visibly thinner stroke.
                QVERIFY2(std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(icon.pixel(x, y))) <= 1,
                    qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
            }
        }
        // At least a quarter must be fully clear, for example 64 of the 256 pixels at size 16. A
        // symbol on a filled square would fall short.
        QVERIFY2(clear >= drawn.width() * drawn.height() / 4,
            qPrintable(QStringLiteral("%1 of %2 pixels clear")
                           .arg(clear)
                           .arg(drawn.width() * drawn.height())));
    }

    // What a tinted symbol leaves clear, in both appearances: the "!" of a warning sign is a
    // hole in the filled triangle, and the tray the import symbol's arrow goes into is open.
    void marksOnASymbolStayClear_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::newRow("light") << Theme::Appearance::light;
        QTest::newRow("dark") << Theme::Appearance::dark;
    }

    void marksOnASymbolStayClear()
    {
        QFETCH(Theme::Appearance, appearance);
        Theme::setAppearance(appearance);
        const QImage drawn
            = SymbolPixmap::tinted(QStringLiteral("exclamationmark.triangle.fill"), 16, Qt::red, 1)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32);
        // The fixed pixel positions below only mean something on a 16 by 16 image.
        QCOMPARE(drawn.size(), QSize(16, 16));
        // The stroke of the "!" and, beside it, the body of the triangle.
        QCOMPARE(qAlpha(drawn.pixel(8, 6)), 0);
        QCOMPARE(drawn.pixel(5, 12), qRgba(255, 0, 0, 255));
        // A plain symbol of one colour is filled whole where it is drawn.
        const QImage plus = SymbolPixmap::tinted(QStringLiteral("plus"), 16, Qt::red, 1)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        int solid = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                solid += plus.pixel(x, y) == qRgba(255, 0, 0, 255);
        }
        // Only fully opaque red counts, so softened edge pixels do not help to reach 16.
        QVERIFY(solid >= 16);
        // The import (and save) symbol is an arrow going down into a tray open at the top, not
        // a disc or a sheet: above the tray only the arrow's stem is drawn, in the middle.
        const QImage tray
            = SymbolPixmap::tinted(QStringLiteral("square.and.arrow.down"), 16, Qt::red, 1)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32);
        int topCorners = 0;
        int bottomCorners = 0;
        for (int y = 0; y < 5; ++y) {
            // Skips the middle columns 5 to 10, where the stem runs. Each count covers 50 pixels:
            // rows 0 to 4 at the top and, through 15 - y, rows 15 to 11 at the bottom.
            for (int x : {0, 1, 2, 3, 4, 11, 12, 13, 14, 15}) {
                topCorners += qAlpha(tray.pixel(x, y)) > 0;
                bottomCorners += qAlpha(tray.pixel(x, 15 - y)) > 0;
            }
        }
        QCOMPARE(topCorners, 0);
        // Without this, an empty image would pass the check of the top corners.
        QVERIFY(bottomCorners > 0);
    }

    void monoFontIsTheBundledFamily()
    {
        // The fonts have to be registered before the lookup below, or the family might not be
        // found.
        BundledFont::registerFonts();
        QVERIFY(QFile::exists(QStringLiteral(":/fonts/JetBrainsMono-Regular.ttf")));
        QVERIFY(QFile::exists(QStringLiteral(":/fonts/JetBrainsMono-Bold.ttf")));
        // QFontInfo describes the font actually matched, not the one asked for, so a silent
        // fallback to another family shows up here.
        const QFontInfo info(Theme::Fonts::mono());
        QCOMPARE(info.family(), QStringLiteral("JetBrains Mono"));
        QVERIFY(info.fixedPitch());
        QCOMPARE(Theme::Headings::h3().weight(), QFont::DemiBold);
        QCOMPARE(Theme::Fonts::xl4().pointSizeF(), 32.0);
    }
};

// Palettes, pixmaps and fonts need a GUI application object, which QTEST_MAIN creates;
// TOLVAN_TEST_MAIN would supply only a QCoreApplication.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
