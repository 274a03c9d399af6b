// The inline edits of the history strip under a real X server, where focus moves as it does
// for a user: a name field ends each edit exactly once (Return and a focus loss commit, Escape
// cancels), and the note editor keeps what was typed when the user clicks away from it.

#include "WidgetTest.h"

#include "App/History/NameField.h"
#include "App/History/NotePopover.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// A window with a name field and another field that can take the focus away from it.
struct Window
{
    // Declared first so that it exists when the two fields are created with it as their parent. It
    // also owns them: both pointers are plain and must not be deleted.
    QWidget widget;
    QLineEdit *other = new QLineEdit(&widget);
    NameField *field;

    explicit Window(const QString &name)
        : field(new NameField(name, QStringLiteral("Build name"), QFont(), &widget))
    {
        widget.resize(300, 120);
        // Placed at a height of 70, below the name field, which the tests open from 10 to 34. A
        // click on it therefore cannot land on the field being edited.
        other->setGeometry(10, 70, 200, 24);
    }
};

} // namespace

// Each test sets up a window of its own and activates it first, since keyboard focus is given to
// widgets in the active window.
class TestNameField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheNameNotTheFallback();
    void endsEachEditOnce_data();
    void endsEachEditOnce();
    void noteKeepsTypedTextUnlessEscaped_data();
    void noteKeepsTypedTextUnlessEscaped();
    void noteGrowsToFourLines();
};

// The fallback has to show as a placeholder. As real text it would be committed as the build's
// name by a plain Return.
void TestNameField::opensOnTheNameNotTheFallback()
{
    Window window {QString()};
    QVERIFY(WidgetTest::activate(window.widget));
    window.field->begin(QRect(10, 10, 200, 24));
    QVERIFY(QTest::qWaitFor([&] { return window.field->hasFocus(); }));
    QCOMPARE(window.field->text(), QString());
    QCOMPARE(window.field->placeholderText(), QStringLiteral("Build name"));
}

// Each row pairs what ends the edit with what follows it. The second action goes to a field that
// has already ended and must add neither a commit nor a cancel.
void TestNameField::endsEachEditOnce_data()
{
    QTest::addColumn<QString>("typed");
    // What ends the edit, then what comes after it: "return", "escape", "focus" (a click in the
    // other field), "none".
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("commits");
    QTest::addColumn<int>("cancels");

    // The field opens with Old, and the test types a space and then Lid, hence Old Lid.
    QTest::newRow("return commits") << "Lid"
                                    << "return"
                                    << "none" << QStringList {"Old Lid"} << 0;
    QTest::newRow("return then focus loss commits once") << "Lid"
                                                         << "return"
                                                         << "focus" << QStringList {"Old Lid"} << 0;
    QTest::newRow("return twice commits once") << "Lid"
                                               << "return"
                                               << "return" << QStringList {"Old Lid"} << 0;
    QTest::newRow("escape never commits") << "Lid"
                                          << "escape"
                                          << "none" << QStringList() << 1;
    QTest::newRow("escape then focus loss never commits") << "Lid"
                                                          << "escape"
                                                          << "focus" << QStringList() << 1;
    QTest::newRow("focus loss commits") << "Lid"
                                        << "focus"
                                        << "none" << QStringList {"Old Lid"} << 0;
    QTest::newRow("focus loss then return commits once")
        << "Lid"
        << "focus"
        << "return" << QStringList {"Old Lid"} << 0;
}

// The field is still sent keys after its edit has ended, so it must not delete itself then. Its
// owner removes it.
void TestNameField::endsEachEditOnce()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(QStringList, commits);
    QFETCH(int, cancels);

    Window window {QStringLiteral("Old")};
    QVERIFY(WidgetTest::activate(window.widget));
    QSignalSpy committed(window.field, &NameField::committed);
    QSignalSpy cancelled(window.field, &NameField::cancelled);
    window.field->begin(QRect(10, 10, 200, 24));
    QVERIFY(QTest::qWaitFor([&] { return window.field->hasFocus(); }));
    QCOMPARE(window.field->text(), QStringLiteral("Old"));
    // Moves the cursor behind the name and clears any selection, so the typed text is added to Old
    // and does not replace it.
    QTest::keyClick(window.field, Qt::Key_End);
    QTest::keyClicks(window.field, QLatin1Char(' ') + typed);

    const auto act = [&](const QString &what) {
        if (what == QLatin1String("return"))
            QTest::keyClick(window.field, Qt::Key_Return);
        else if (what == QLatin1String("escape"))
            QTest::keyClick(window.field, Qt::Key_Escape);
        else if (what == QLatin1String("focus")) {
            // A real click on the other field, so the focus leaves by the same route as for a
            // user.
            QTest::mouseClick(window.other, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return window.other->hasFocus(); }));
        }
    };
    act(first);
    // For none this does nothing, as no branch matches it.
    act(then);
    // A commit or cancel the keys and clicks queued has arrived too.
    QCoreApplication::processEvents();

    QStringList texts;
    for (const QList<QVariant> &call : committed)
        texts.append(call.at(0).toString());
    // Comparing the whole list checks the text and the number of commits together. Committing
    // twice would give Old Lid two times and fail.
    QCOMPARE(texts, commits);
    QCOMPARE(cancelled.count(), cancels);
    // Holds in each row, whether the edit was committed or cancelled.
    QVERIFY(window.field->ended());
}

void TestNameField::noteKeepsTypedTextUnlessEscaped_data()
{
    QTest::addColumn<QString>("close"); // "return", "outside" or "escape"
    QTest::addColumn<QStringList>("submitted");
    QTest::addColumn<int>("dropped");

    QTest::newRow("return submits") << "return" << QStringList {"Old note, reprinted"} << 0;
    QTest::newRow("a click outside keeps the typed note")
        << "outside" << QStringList {"Old note, reprinted"} << 0;
    // Dropping is reported by a signal of its own. Each way of closing sends exactly one of the
    // two signals, so the receiver always learns how the edit ended.
    QTest::newRow("escape drops it") << "escape" << QStringList() << 1;
}

void TestNameField::noteKeepsTypedTextUnlessEscaped()
{
    QFETCH(QString, close);
    QFETCH(QStringList, submitted);
    QFETCH(int, dropped);

    QWidget window;
    window.resize(400, 300);
    QVERIFY(WidgetTest::activate(window));
    // The popover deletes itself after closing, which the QPointer shows by turning null. The
    // spies keep what they recorded after that, so they can be read at the end.
    QPointer<NotePopover> popover = new NotePopover(QStringLiteral("Old note"), &window);
    QSignalSpy submits(popover.data(), &NotePopover::submitted);
    QSignalSpy drops(popover.data(), &NotePopover::dropped);
    // The rectangle of the card it opens beside is in screen coordinates, as the popover is a
    // window of its own.
    popover->open(QRect(window.mapToGlobal(QPoint(100, 20)), QSize(72, 72)));
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    QVERIFY(QTest::qWaitFor([&] { return popover->editor()->hasFocus(); }));
    // No key moves the cursor first, so the editor has to open with it behind the old text for the
    // result to read Old note, reprinted.
    QTest::keyClicks(popover->editor(), QStringLiteral(", reprinted"));

    if (close == QLatin1String("return")) {
        QTest::keyClick(popover->editor(), Qt::Key_Return);
    } else if (close == QLatin1String("escape")) {
        QTest::keyClick(popover->editor(), Qt::Key_Escape);
    } else {
        // The press outside the popup reaches the popup, which closes as a user sees it.
        const QPoint outside = popover->mapFromGlobal(window.mapToGlobal(QPoint(380, 280)));
        // The point lies inside the 400 by 300 window but away from the popover, and is negative
        // or beyond its size in the popover's own coordinates as needed.
        QTest::mouseClick(popover, Qt::LeftButton, {}, outside);
    }
    QVERIFY(QTest::qWaitFor([&] { return popover.isNull(); }));

    QStringList texts;
    for (const QList<QVariant> &call : submits)
        texts.append(call.at(0).toString());
    QCOMPARE(texts, submitted);
    QCOMPARE(drops.count(), dropped);
}

// The editor grows with its text up to four lines, then keeps its height and has to scroll.
void TestNameField::noteGrowsToFourLines()
{
    QWidget window;
    window.resize(400, 300);
    QVERIFY(WidgetTest::activate(window));
    auto *popover = new NotePopover(QString(), &window);
    popover->open(QRect(window.mapToGlobal(QPoint(100, 20)), QSize(72, 72)));
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    const int one = popover->editor()->height();
    popover->editor()->setPlainText(QStringLiteral("one\ntwo"));
    // Read right after the text is set, with no event loop in between, so the editor must take its
    // new height at once and not on a later layout.
    const int two = popover->editor()->height();
    popover->editor()->setPlainText(QStringLiteral("1\n2\n3\n4"));
    const int four = popover->editor()->height();
    popover->editor()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    QVERIFY2(one < two && two < four,
        qPrintable(QStringLiteral("%1 %2 %3").arg(one).arg(two).arg(four)));
    // Six lines give the same height as four, which is the upper limit.
    QCOMPARE(popover->editor()->height(), four);
    WidgetTest::screenshot(*popover, QStringLiteral("note-popover"));
    // Ends the edit without submitting. The popover then deletes itself, so the plain pointer must
    // not be used after this.
    QTest::keyClick(popover->editor(), Qt::Key_Escape);
}

TOLVAN_WIDGET_TEST_MAIN(TestNameField)
#include "tst_namefield.moc"
