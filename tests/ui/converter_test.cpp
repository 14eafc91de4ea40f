/*
 * Drives the converter window with simulated keys, clipboard actions and clicks, then compares the
 * texts of its edits, the scripted message boxes and the bytes of converter.dat with expected
 * values. Each test gets its own temporary folder, services, main window and converter, built in
 * that order and torn down in reverse. The rates are read when the window is shown, so a test on
 * currencies must put the file in place before showing. The unit pages need no file, and their
 * tests send keys to a window that was never shown.
 */
#include "converter/converter.h"
#include "support/control.h"
#include "support/temp_program_folder.h"
#include "support/test_environment.h"
#include "support/test_services.h"
#include "widgets/window_placement.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace plendra::test {
namespace {

// Four pairs of lines, a rate and then its sign, the rate being roubles per unit. The byte \x88 is
// read back as "€".
const QByteArray kSampleRates = "30\r\n$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\ny\r\n";
// These texts are compared whole, so they must match the window's wording character for character.
const QString kNotANumber = QStringLiteral("Значение не является числом.");
const QString kDamaged =
    QStringLiteral("Файл курсов валют отсутствует или повреждён. Задайте курсы и сохраните их.");
const QString kEmptyOrZero =
    QStringLiteral("Поля курсов не должны быть пустыми и их значения не должны быть равными нулю.");

}  // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it.
class ConverterWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void windowHasElevenPagesAndNamedEdits();
    void showingDisablesTheMainWindowUntilHidden();
    void typingIntoAnEditRewritesItsPage();
    void emptyingAnEditEmptiesTheOthers();
    void keyFilterTakesDigitsOneSeparatorAndMinusOnlyInTemperatures();
    void textThatIsNoNumberShowsAnErrorAndChangesNothing();
    void selectionClipboardAndUndoKeysWorkAndAPasteKeepsTheNumber();
    void currencyPageConvertsWithTheRatesOfTheFile();
    void savingValidatesWritesAndUsesTheRates();
    void unsavedRatesAreNotUsedAndComeBackOnTheNextShowing();
    void damagedRatesFileIsReportedOnceAndLeavesAmountsEmpty();
    void ratesSavedUnderAnotherLocaleAreShownWithThisOnesSymbol();

  private:
    QLineEdit* Edit(const char* name) const {
        return &Control<QLineEdit>(*window_, QString::fromLatin1(name));
    }
    QString Text(const char* name) const { return Edit(name)->text(); }
    // Each character is sent as a press and a release at the cursor, so existing text is kept and
    // extended. The window reacts to every key in turn, which lets the tests count one error box
    // per keystroke.
    void Type(const char* name, const QString& keys) const { QTest::keyClicks(Edit(name), keys); }
    // Without clear() the keys would join the old text: with "100" in cm, typing "29" would give
    // "10029".
    void Retype(const char* name, const QString& keys) const {
        Edit(name)->clear();
        Type(name, keys);
    }
    // Keeps the order of showing, so one comparison checks the number, the texts and the sequence
    // of the boxes of that kind.
    QStringList BoxesOf(ScriptedMessages::Kind kind) const {
        QStringList texts;
        for (const ScriptedMessages::Box& box : services_->messages.Boxes()) {
            if (box.kind == kind) {
                texts << box.text;
            }
        }
        return texts;
    }
    // The write must come first: a file changed while the window is up is not picked up until the
    // next showing.
    void ShowWithRates(const QByteArray& rates) {
        folder_->Write("converter.dat", rates);
        window_->show();
    }

    // Declared so that reverse destruction ends the window before the services and main window
    // whose pointers or references it was given, and the folder last.
    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<TestServices> services_;
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<TForm19> window_;
};

void ConverterWindowTest::init() {
    folder_ = std::make_unique<TempProgramFolder>();
    services_ = std::make_unique<TestServices>(folder_->Path(),
                                               QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    mainWindow_ = std::make_unique<QWidget>();
    // Left hidden, so that a test can write converter.dat before the first showing.
    window_ = std::make_unique<TForm19>(services_->services, mainWindow_.get());
}

void ConverterWindowTest::cleanup() {
    window_.reset();
    mainWindow_.reset();
    services_.reset();
    folder_.reset();
}

void ConverterWindowTest::windowHasElevenPagesAndNamedEdits() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Конвертер величин"));
    QVERIFY(window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!window_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    auto* pages = window_->findChild<QTabWidget*>();
    QVERIFY(pages);
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i) {
        captions << pages->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Деньги", "Длина", "Площадь", "Объем", "Энергия", "Масса",
                                    "Мощность", "Давление", "Температура", "Время", "Скорость"}));
    QCOMPARE(pages->currentIndex(), 0);

    // Each label names its edit; a few from the pages' tables and the currency page.
    const QList<std::pair<QString, QString>> labelled = {
        {"мор. мили", "smile"}, {"куб. см = мл", "cm3"}, {"°K", "k"},
        {"мм рт. ст.", "mmhg"}, {"узлы", "uzl"},         {"руб.", "monr"},
        {"валюта 2,", "mon2"},  {"Валюта 3", "c3"},
    };
    // Captions are matched exactly. The currency labels still end at the comma here because no
    // sign has been loaded; after a showing with rates they read like "валюта 1, $".
    for (const auto& [caption, name] : labelled) {
        QLabel* label = nullptr;
        for (QLabel* candidate : window_->findChildren<QLabel*>()) {
            if (candidate->text() == caption) {
                label = candidate;
            }
        }
        QVERIFY2(label, qPrintable(caption));
        QCOMPARE(label->buddy(), Edit(name.toLatin1().constData()));
    }
    QCOMPARE(Control<QLabel>(*window_, "v4").text(), QStringLiteral("валюта 4,"));
    QCOMPARE(WithoutMnemonic(Control<QPushButton>(*window_, "Button1").text()),
             QStringLiteral("Сохранить"));

    window_->show();
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    // Every tab in sight, or, on a screen too narrow for them, the window as wide as the screen
    // lets it be, its tabs scrolling.
    QVERIFY(window_->width() >= pages->tabBar()->sizeHint().width() ||
            window_->width() == RoomOnScreen(*window_).width());
}

void ConverterWindowTest::showingDisablesTheMainWindowUntilHidden() {
    ShowWithRates(kSampleRates);
    QVERIFY(!mainWindow_->isEnabled());
    window_->close();
    QVERIFY(mainWindow_->isEnabled());
}

void ConverterWindowTest::typingIntoAnEditRewritesItsPage() {
    Type("m", "1");
    // The digits for inches and sea miles are not rounded ones: 1/1852 is 0,000539..., which would
    // round to 0,00054. Changing a factor or the formatting shows up here first.
    QCOMPARE(Text("mm"), QStringLiteral("1000"));
    QCOMPARE(Text("inch"), QStringLiteral("39,37007"));
    QCOMPARE(Text("smile"), QStringLiteral("0,00053"));
    // The edit being typed into keeps its own text; only the others are rewritten.
    QCOMPARE(Text("m"), QStringLiteral("1"));

    Retype("cm", "29");
    QCOMPARE(Text("m"), QStringLiteral("0,29"));
    QCOMPARE(Text("cm"), QStringLiteral("29"));

    Type("m2", "1");
    // Very small results appear in scientific notation.
    QCOMPARE(Text("km2"), QStringLiteral("1E-6"));
    // -40 * 1,8 + 32 is -40 again, and -40 + 273,15 is 233,15.
    Type("c", "-40");
    QCOMPARE(Text("f"), QStringLiteral("-40"));
    QCOMPARE(Text("k"), QStringLiteral("233,15"));

    // Backspace, and an arrow key, recompute from the edit's text as it stands.
    QTest::keyClick(Edit("c"), Qt::Key_Backspace);
    // "-40" has become "-4", and -4 * 1,8 + 32 = 24,8.
    QCOMPARE(Text("f"), QStringLiteral("24,8"));
    Edit("c")->setText(QStringLiteral("100"));
    QTest::keyClick(Edit("c"), Qt::Key_Left);
    QCOMPARE(Text("f"), QStringLiteral("212"));
    QVERIFY(services_->messages.Boxes().empty());
}

void ConverterWindowTest::emptyingAnEditEmptiesTheOthers() {
    Type("sec", "90");
    QCOMPARE(Text("min"), QStringLiteral("1,5"));
    QTest::keyClick(Edit("sec"), Qt::Key_Backspace);
    QTest::keyClick(Edit("sec"), Qt::Key_Backspace);
    for (const char* name : {"min", "hour", "day", "week"}) {
        QCOMPARE(Text(name), QString());
    }
    // A lone minus counts as an empty edit, not as a wrong number, so a negative temperature can
    // be typed without an error on its first key.
    Type("c", "-");
    QCOMPARE(Text("f"), QString());
    QCOMPARE(Text("k"), QString());
}

void ConverterWindowTest::keyFilterTakesDigitsOneSeparatorAndMinusOnlyInTemperatures() {
    // A typed point turns into the comma of the locale.
    Type("m", "12.");
    QCOMPARE(Text("m"), QStringLiteral("12,"));
    // Only the 5 gets through: the text already has its separator, and a length takes neither
    // minus, plus, space nor letters.
    Type("m", ",.5 a-b+");
    QCOMPARE(Text("m"), QStringLiteral("12,5"));
    QCOMPARE(Text("cm"), QStringLiteral("1250"));
    // Delete deletes, also where the platform gives the key the text DEL.
    QTest::keyClick(Edit("m"), Qt::Key_Home);
    QTest::sendKeyEvent(QTest::Click, Edit("m"), Qt::Key_Delete, QChar(0x7f), Qt::NoModifier);
    QCOMPARE(Text("m"), QStringLiteral("2,5"));
    QCOMPARE(Text("cm"), QStringLiteral("250"));
    // Kelvin refuses the minus although it is on the temperature page. Fahrenheit takes it at any
    // position, so "-1-" passes the filter, which looks at characters and not at the number as a
    // whole.
    Type("k", "-1");
    QCOMPARE(Text("k"), QStringLiteral("1"));
    Retype("f", "-1-");
    QCOMPARE(Text("f"), QStringLiteral("-1-"));
    // The rate edits filter as well; the sign edits take any text.
    Type("c1", "7.5x");
    QCOMPARE(Text("c1"), QStringLiteral("7,5"));
    Type("s1", "x.5");
    QCOMPARE(Text("s1"), QStringLiteral("x.5"));
}

void ConverterWindowTest::textThatIsNoNumberShowsAnErrorAndChangesNothing() {
    // A separator alone is not treated as empty, unlike a lone minus.
    Type("km", ",");
    QCOMPARE(BoxesOf(ScriptedMessages::Kind::Error), QStringList{kNotANumber});
    QCOMPARE(Text("m"), QString());
    // The Enter that closes the box is let go in the edit: no keystroke there, no second box.
    QTest::keyRelease(Edit("km"), Qt::Key_Return);
    QCOMPARE(BoxesOf(ScriptedMessages::Kind::Error).size(), 1);

    Type("c", "5");
    QCOMPARE(Text("f"), QStringLiteral("41"));
    // Both "5-" and "5-2" fail to convert, which with the box from "km" makes three. The other
    // edits keep the results of the last valid text, 5.
    Type("c", "-2");                                             // "5-2"
    QCOMPARE(BoxesOf(ScriptedMessages::Kind::Error).size(), 3);  // one per key release
    QCOMPARE(Text("f"), QStringLiteral("41"));
    QCOMPARE(Text("k"), QStringLiteral("278,15"));
}

void ConverterWindowTest::selectionClipboardAndUndoKeysWorkAndAPasteKeepsTheNumber() {
    QLineEdit* m = Edit("m");
    const auto press = [m](Qt::Key key) { QTest::keyClick(m, key, Qt::ControlModifier); };
    Type("m", "12,5");
    press(Qt::Key_A);
    QCOMPARE(m->selectedText(), QStringLiteral("12,5"));
    press(Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12,5"));
    press(Qt::Key_X);
    QCOMPARE(Text("m"), QString());
    QCOMPARE(Text("cm"), QString());
    // Undo restores the text and also recomputes the page that the cut had emptied.
    press(Qt::Key_Z);
    QCOMPARE(Text("m"), QStringLiteral("12,5"));
    QCOMPARE(Text("cm"), QStringLiteral("1250"));

    // A paste keeps what typing its characters one by one would: "3.25 км" gives 3,25.
    QGuiApplication::clipboard()->setText(QStringLiteral("3.25 км"));
    // Selecting everything first makes the paste replace the old number instead of extending it.
    press(Qt::Key_A);
    press(Qt::Key_V);
    QCOMPARE(Text("m"), QStringLiteral("3,25"));
    QCOMPARE(Text("cm"), QStringLiteral("325"));
    QVERIFY(services_->messages.Boxes().empty());

    // Then no number, as typing could make it: the conversion error, nothing rewritten.
    Type("c", "5");
    QGuiApplication::clipboard()->setText(QStringLiteral("-2"));
    QTest::keyClick(Edit("c"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Text("c"), QStringLiteral("5-2"));
    QCOMPARE(BoxesOf(ScriptedMessages::Kind::Error), QStringList{kNotANumber});
    QCOMPARE(Text("f"), QStringLiteral("41"));
    // From the context menu too, without a key.
    Edit("c")->clear();
    Type("c", "5");
    // Drops the earlier boxes so that the one expected below can only come from paste(), which
    // sends no key event. The clipboard still holds "-2".
    services_->messages.Clear();
    Edit("c")->paste();
    QCOMPARE(BoxesOf(ScriptedMessages::Kind::Error), QStringList{kNotANumber});
}

void ConverterWindowTest::currencyPageConvertsWithTheRatesOfTheFile() {
    ShowWithRates(kSampleRates);
    QVERIFY(services_->messages.Boxes().empty());
    QCOMPARE(Text("c1"), QStringLiteral("30"));
    QCOMPARE(Text("s2"), QStringLiteral("€"));
    QCOMPARE(Text("c3"), QStringLiteral("0,5"));
    QCOMPARE(Control<QLabel>(*window_, "v1").text(), QStringLiteral("валюта 1, $"));
    QCOMPARE(Control<QLabel>(*window_, "v2").text(), QStringLiteral("валюта 2, €"));

    // Roubles divided by each rate: 60/30, 60/40, 60/0,5 and 60/2.
    Type("monr", "60");
    QCOMPARE(Text("mon1"), QStringLiteral("2"));
    QCOMPARE(Text("mon2"), QStringLiteral("1,5"));
    QCOMPARE(Text("mon3"), QStringLiteral("120"));
    QCOMPARE(Text("mon4"), QStringLiteral("30"));

    // Any other currency goes through roubles: 1 * 40 = 40, then 40/30, 40/0,5 and 40/2. Results
    // carry up to 15 significant digits.
    Retype("mon2", "1");
    QCOMPARE(Text("monr"), QStringLiteral("40"));
    QCOMPARE(Text("mon1"), QStringLiteral("1,33333333333333"));
    QCOMPARE(Text("mon3"), QStringLiteral("80"));
    QCOMPARE(Text("mon4"), QStringLiteral("20"));

    // Emptying an amount leaves the others as they are.
    Edit("monr")->selectAll();
    QTest::keyClick(Edit("monr"), Qt::Key_Delete);
    QCOMPARE(Text("monr"), QString());
    QCOMPARE(Text("mon1"), QStringLiteral("1,33333333333333"));
    QCOMPARE(Text("mon2"), QStringLiteral("1"));
}

void ConverterWindowTest::savingValidatesWritesAndUsesTheRates() {
    ShowWithRates(kSampleRates);
    auto* save = &Control<QPushButton>(*window_, "Button1");

    for (const QString& rate : {QString(), QStringLiteral("0")}) {
        // setText() bypasses the key filter, so only the checks made on saving are tested.
        Edit("c3")->setText(rate);
        save->click();
        QCOMPARE(services_->messages.Texts().last(), kEmptyOrZero);
        QCOMPARE(folder_->Read("converter.dat"), kSampleRates);
    }
    Edit("c3")->setText(QStringLiteral(","));
    save->click();
    // A single entry also shows that the two refusals above were not boxes of the Error kind.
    QCOMPARE(BoxesOf(ScriptedMessages::Kind::Error), QStringList{kNotANumber});

    // A sign the file's encoding cannot hold is refused before anything is written.
    Edit("c3")->setText(QStringLiteral("0,5"));
    Edit("s1")->setText(QStringLiteral("¥"));
    save->click();
    QVERIFY(services_->messages.Texts().last().contains(QStringLiteral("¥")));
    QCOMPARE(folder_->Read("converter.dat"), kSampleRates);
    // The label changes only with a successful save, so a refused sign leaves the old one in use.
    QCOMPARE(Control<QLabel>(*window_, "v1").text(), QStringLiteral("валюта 1, $"));

    Edit("c1")->setText(QStringLiteral("31"));
    Edit("s1")->setText(QStringLiteral("US$"));
    services_->messages.Clear();
    save->click();
    QCOMPARE(BoxesOf(ScriptedMessages::Kind::Inform), QStringList{"Курсы валют сохранены."});
    QCOMPARE(folder_->Read("converter.dat"),
             QByteArray("31\r\nUS$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\ny\r\n"));
    QCOMPARE(Control<QLabel>(*window_, "v1").text(), QStringLiteral("валюта 1, US$"));
    // 62/31 is 2, while the former rate of 30 would give 2,0666...
    Type("monr", "62");
    QCOMPARE(Text("mon1"), QStringLiteral("2"));
}

void ConverterWindowTest::unsavedRatesAreNotUsedAndComeBackOnTheNextShowing() {
    ShowWithRates(kSampleRates);
    Edit("c1")->setText(QStringLiteral("100"));
    Type("monr", "60");
    // The rate in use is still 30; the unsaved 100 would give 0,6.
    QCOMPARE(Text("mon1"), QStringLiteral("2"));
    window_->hide();
    window_->show();
    QCOMPARE(Text("c1"), QStringLiteral("30"));
    QCOMPARE(Text("mon1"), QStringLiteral("2"));  // amounts survive the showing
}

void ConverterWindowTest::damagedRatesFileIsReportedOnceAndLeavesAmountsEmpty() {
    // The last sign line is absent. The lines that can be read are still shown in their edits.
    ShowWithRates("30\r\n$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\n");
    QCOMPARE(services_->messages.Texts(), QStringList{kDamaged});
    QCOMPARE(services_->messages.Boxes().front().kind, ScriptedMessages::Kind::Inform);
    QCOMPARE(Text("c4"), QStringLiteral("2"));
    QCOMPARE(Text("s3"), QStringLiteral("x"));

    Type("monr", "60");
    // One defect disables all rates, even the first, which was readable. Typing an amount does not
    // repeat the message.
    QCOMPARE(Text("mon1"), QString());
    QCOMPARE(Text("mon4"), QString());
    QCOMPARE(services_->messages.Texts().size(), 1);

    // Saving valid rates mends the file and the page.
    Edit("s4")->setText(QStringLiteral("y"));
    Control<QPushButton>(*window_, "Button1").click();
    QCOMPARE(folder_->Read("converter.dat"), kSampleRates);
    // Typed afresh because the edit still holds "60" from before the save.
    Retype("monr", "60");
    QCOMPARE(Text("mon4"), QStringLiteral("30"));

    // A missing file is reported on every showing, and only once each time.
    window_->hide();
    QVERIFY(QFile::remove(folder_->File("converter.dat")));
    services_->messages.Clear();
    window_->show();
    QCOMPARE(services_->messages.Texts(), QStringList{kDamaged});
    window_->hide();
    window_->show();
    QCOMPARE(services_->messages.Texts(), QStringList({kDamaged, kDamaged}));
}

// "12.5" as saved under a locale with the point: read, shown as "12,5" and saved again as such.
void ConverterWindowTest::ratesSavedUnderAnotherLocaleAreShownWithThisOnesSymbol() {
    ShowWithRates("12.5\r\n$\r\n40\r\n\x88\r\n0.5\r\nx\r\n2\r\ny\r\n");
    QCOMPARE(services_->messages.Texts(), QStringList());
    QCOMPARE(Text("c1"), QStringLiteral("12,5"));
    QCOMPARE(Text("c3"), QStringLiteral("0,5"));
    Type("mon1", "2");
    // 2 * 12,5 = 25, so the point was read as a decimal separator and not skipped.
    QCOMPARE(Text("monr"), QStringLiteral("25"));

    Control<QPushButton>(*window_, "Button1").click();
    QCOMPARE(services_->messages.Texts(), QStringList{"Курсы валют сохранены."});
    // Saving rewrites both fractional rates with the comma, while whole rates and signs keep their
    // bytes.
    QCOMPARE(folder_->Read("converter.dat"),
             QByteArray("12,5\r\n$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\ny\r\n"));
}

}  // namespace plendra::test

// The moc file included below is needed because the Q_OBJECT class is defined in a source file;
// without it the class would lack its meta-object code and fail to link.
PLENDRA_TEST_MAIN(plendra::test::ConverterWindowTest)
#include "converter_test.moc"
