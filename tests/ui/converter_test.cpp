#include "converter/converter.h"
#include "support/control.h"
#include "support/locale.h"
#include "support/temp_program_folder.h"
#include "support/test_services.h"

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

const QByteArray kSampleRates = "30\r\n$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\ny\r\n";
const QString kNotANumber = QStringLiteral("Значение не является числом.");
const QString kDamaged =
    QStringLiteral("Файл курсов валют отсутствует или повреждён. Задайте курсы и сохраните их.");
const QString kEmptyOrZero =
    QStringLiteral("Поля курсов не должны быть пустыми и их значения не должны быть равными нулю.");

}  // namespace

class ConverterWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { PinRussianLocale(); }
    void init();
    void cleanup();

    void windowHasElevenPagesAndNamedEdits();
    void showingDisablesTheMainWindowUntilHidden();
    void typingIntoAnEditRewritesItsPage();
    void emptyingAnEditEmptiesTheOthers();
    void keyFilterTakesDigitsOneSeparatorAndMinusOnlyInTemperatures();
    void textThatIsNoNumberShowsAnErrorAndChangesNothing();
    void currencyPageConvertsWithTheRatesOfTheFile();
    void savingValidatesWritesAndUsesTheRates();
    void unsavedRatesAreNotUsedAndComeBackOnTheNextShowing();
    void damagedRatesFileIsReportedOnceAndLeavesAmountsEmpty();
    void ratesSavedUnderAnotherLocaleAreShownWithThisOnesSymbol();

  private:
    QLineEdit* edit(const char* name) const {
        return &Control<QLineEdit>(*window_, QString::fromLatin1(name));
    }
    QString text(const char* name) const { return edit(name)->text(); }
    void type(const char* name, const QString& keys) const { QTest::keyClicks(edit(name), keys); }
    void retype(const char* name, const QString& keys) const {
        edit(name)->clear();
        type(name, keys);
    }
    QStringList boxesOf(ScriptedMessages::Kind kind) const {
        QStringList texts;
        for (const ScriptedMessages::Box& box : services_->messages.boxes()) {
            if (box.kind == kind) {
                texts << box.text;
            }
        }
        return texts;
    }
    void showWithRates(const QByteArray& rates) {
        folder_->write("converter.dat", rates);
        window_->show();
    }

    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<TestServices> services_;
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<TForm19> window_;
};

void ConverterWindowTest::init() {
    folder_ = std::make_unique<TempProgramFolder>();
    services_ = std::make_unique<TestServices>(folder_->path(),
                                               QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    mainWindow_ = std::make_unique<QWidget>();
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
    for (const auto& [caption, name] : labelled) {
        QLabel* label = nullptr;
        for (QLabel* candidate : window_->findChildren<QLabel*>()) {
            if (candidate->text() == caption) {
                label = candidate;
            }
        }
        QVERIFY2(label, qPrintable(caption));
        QCOMPARE(label->buddy(), edit(name.toLatin1().constData()));
    }
    QCOMPARE(Control<QLabel>(*window_, "v4").text(), QStringLiteral("валюта 4,"));
    QCOMPARE(Control<QPushButton>(*window_, "Button1").text(), QStringLiteral("Сохранить"));

    window_->show();
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    QVERIFY(window_->width() >= pages->tabBar()->sizeHint().width());
}

void ConverterWindowTest::showingDisablesTheMainWindowUntilHidden() {
    showWithRates(kSampleRates);
    QVERIFY(!mainWindow_->isEnabled());
    window_->close();
    QVERIFY(mainWindow_->isEnabled());
}

void ConverterWindowTest::typingIntoAnEditRewritesItsPage() {
    type("m", "1");
    QCOMPARE(text("mm"), QStringLiteral("1000"));
    QCOMPARE(text("inch"), QStringLiteral("39,37007"));
    QCOMPARE(text("smile"), QStringLiteral("0,00053"));
    QCOMPARE(text("m"), QStringLiteral("1"));

    retype("cm", "29");
    QCOMPARE(text("m"), QStringLiteral("0,29"));
    QCOMPARE(text("cm"), QStringLiteral("29"));

    type("m2", "1");
    QCOMPARE(text("km2"), QStringLiteral("1E-6"));
    type("c", "-40");
    QCOMPARE(text("f"), QStringLiteral("-40"));
    QCOMPARE(text("k"), QStringLiteral("233,15"));

    // Backspace, and an arrow key, recompute from the edit's text as it stands.
    QTest::keyClick(edit("c"), Qt::Key_Backspace);
    QCOMPARE(text("f"), QStringLiteral("24,8"));
    edit("c")->setText(QStringLiteral("100"));
    QTest::keyClick(edit("c"), Qt::Key_Left);
    QCOMPARE(text("f"), QStringLiteral("212"));
    QVERIFY(services_->messages.boxes().empty());
}

void ConverterWindowTest::emptyingAnEditEmptiesTheOthers() {
    type("sec", "90");
    QCOMPARE(text("min"), QStringLiteral("1,5"));
    QTest::keyClick(edit("sec"), Qt::Key_Backspace);
    QTest::keyClick(edit("sec"), Qt::Key_Backspace);
    for (const char* name : {"min", "hour", "day", "week"}) {
        QCOMPARE(text(name), QString());
    }
    type("c", "-");
    QCOMPARE(text("f"), QString());
    QCOMPARE(text("k"), QString());
}

void ConverterWindowTest::keyFilterTakesDigitsOneSeparatorAndMinusOnlyInTemperatures() {
    type("m", "12.");
    QCOMPARE(text("m"), QStringLiteral("12,"));
    type("m", ",.5 a-b+");
    QCOMPARE(text("m"), QStringLiteral("12,5"));
    QCOMPARE(text("cm"), QStringLiteral("1250"));
    // Delete deletes, also where the platform gives the key the text DEL.
    QTest::keyClick(edit("m"), Qt::Key_Home);
    QTest::sendKeyEvent(QTest::Click, edit("m"), Qt::Key_Delete, QChar(0x7f), Qt::NoModifier);
    QCOMPARE(text("m"), QStringLiteral("2,5"));
    QCOMPARE(text("cm"), QStringLiteral("250"));
    type("k", "-1");
    QCOMPARE(text("k"), QStringLiteral("1"));
    retype("f", "-1-");
    QCOMPARE(text("f"), QStringLiteral("-1-"));
    // The rate edits filter as well; the sign edits take any text.
    type("c1", "7.5x");
    QCOMPARE(text("c1"), QStringLiteral("7,5"));
    type("s1", "x.5");
    QCOMPARE(text("s1"), QStringLiteral("x.5"));
}

void ConverterWindowTest::textThatIsNoNumberShowsAnErrorAndChangesNothing() {
    type("km", ",");
    QCOMPARE(boxesOf(ScriptedMessages::Kind::Error), QStringList{kNotANumber});
    QCOMPARE(text("m"), QString());
    // The Enter that closes the box is let go in the edit: no keystroke there, no second box.
    QTest::keyRelease(edit("km"), Qt::Key_Return);
    QCOMPARE(boxesOf(ScriptedMessages::Kind::Error).size(), 1);

    type("c", "5");
    QCOMPARE(text("f"), QStringLiteral("41"));
    type("c", "-2");                                             // "5-2"
    QCOMPARE(boxesOf(ScriptedMessages::Kind::Error).size(), 3);  // one per key release
    QCOMPARE(text("f"), QStringLiteral("41"));
    QCOMPARE(text("k"), QStringLiteral("278,15"));
}

void ConverterWindowTest::currencyPageConvertsWithTheRatesOfTheFile() {
    showWithRates(kSampleRates);
    QVERIFY(services_->messages.boxes().empty());
    QCOMPARE(text("c1"), QStringLiteral("30"));
    QCOMPARE(text("s2"), QStringLiteral("€"));
    QCOMPARE(text("c3"), QStringLiteral("0,5"));
    QCOMPARE(Control<QLabel>(*window_, "v1").text(), QStringLiteral("валюта 1, $"));
    QCOMPARE(Control<QLabel>(*window_, "v2").text(), QStringLiteral("валюта 2, €"));

    type("monr", "60");
    QCOMPARE(text("mon1"), QStringLiteral("2"));
    QCOMPARE(text("mon2"), QStringLiteral("1,5"));
    QCOMPARE(text("mon3"), QStringLiteral("120"));
    QCOMPARE(text("mon4"), QStringLiteral("30"));

    retype("mon2", "1");
    QCOMPARE(text("monr"), QStringLiteral("40"));
    QCOMPARE(text("mon1"), QStringLiteral("1,33333333333333"));
    QCOMPARE(text("mon3"), QStringLiteral("80"));
    QCOMPARE(text("mon4"), QStringLiteral("20"));

    // Emptying an amount leaves the others as they are.
    edit("monr")->selectAll();
    QTest::keyClick(edit("monr"), Qt::Key_Delete);
    QCOMPARE(text("monr"), QString());
    QCOMPARE(text("mon1"), QStringLiteral("1,33333333333333"));
    QCOMPARE(text("mon2"), QStringLiteral("1"));
}

void ConverterWindowTest::savingValidatesWritesAndUsesTheRates() {
    showWithRates(kSampleRates);
    auto* save = &Control<QPushButton>(*window_, "Button1");

    for (const QString& rate : {QString(), QStringLiteral("0")}) {
        edit("c3")->setText(rate);
        save->click();
        QCOMPARE(services_->messages.texts().last(), kEmptyOrZero);
        QCOMPARE(folder_->read("converter.dat"), kSampleRates);
    }
    edit("c3")->setText(QStringLiteral(","));
    save->click();
    QCOMPARE(boxesOf(ScriptedMessages::Kind::Error), QStringList{kNotANumber});

    // A sign the file's encoding cannot hold is refused before anything is written.
    edit("c3")->setText(QStringLiteral("0,5"));
    edit("s1")->setText(QStringLiteral("¥"));
    save->click();
    QVERIFY(services_->messages.texts().last().contains(QStringLiteral("¥")));
    QCOMPARE(folder_->read("converter.dat"), kSampleRates);
    QCOMPARE(Control<QLabel>(*window_, "v1").text(), QStringLiteral("валюта 1, $"));

    edit("c1")->setText(QStringLiteral("31"));
    edit("s1")->setText(QStringLiteral("US$"));
    services_->messages.clear();
    save->click();
    QCOMPARE(boxesOf(ScriptedMessages::Kind::Inform), QStringList{"Курсы валют сохранены."});
    QCOMPARE(folder_->read("converter.dat"),
             QByteArray("31\r\nUS$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\ny\r\n"));
    QCOMPARE(Control<QLabel>(*window_, "v1").text(), QStringLiteral("валюта 1, US$"));
    type("monr", "62");
    QCOMPARE(text("mon1"), QStringLiteral("2"));
}

void ConverterWindowTest::unsavedRatesAreNotUsedAndComeBackOnTheNextShowing() {
    showWithRates(kSampleRates);
    edit("c1")->setText(QStringLiteral("100"));
    type("monr", "60");
    QCOMPARE(text("mon1"), QStringLiteral("2"));
    window_->hide();
    window_->show();
    QCOMPARE(text("c1"), QStringLiteral("30"));
    QCOMPARE(text("mon1"), QStringLiteral("2"));  // amounts survive the showing
}

void ConverterWindowTest::damagedRatesFileIsReportedOnceAndLeavesAmountsEmpty() {
    showWithRates("30\r\n$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\n");
    QCOMPARE(services_->messages.texts(), QStringList{kDamaged});
    QCOMPARE(services_->messages.boxes().front().kind, ScriptedMessages::Kind::Inform);
    QCOMPARE(text("c4"), QStringLiteral("2"));
    QCOMPARE(text("s3"), QStringLiteral("x"));

    type("monr", "60");
    QCOMPARE(text("mon1"), QString());
    QCOMPARE(text("mon4"), QString());
    QCOMPARE(services_->messages.texts().size(), 1);

    // Saving valid rates mends the file and the page.
    edit("s4")->setText(QStringLiteral("y"));
    Control<QPushButton>(*window_, "Button1").click();
    QCOMPARE(folder_->read("converter.dat"), kSampleRates);
    retype("monr", "60");
    QCOMPARE(text("mon4"), QStringLiteral("30"));

    // A missing file is reported on every showing, and only once each time.
    window_->hide();
    QVERIFY(QFile::remove(folder_->file("converter.dat")));
    services_->messages.clear();
    window_->show();
    QCOMPARE(services_->messages.texts(), QStringList{kDamaged});
    window_->hide();
    window_->show();
    QCOMPARE(services_->messages.texts(), QStringList({kDamaged, kDamaged}));
}

// "12.5" as saved under a locale with the point: read, shown as "12,5" and saved again as such.
void ConverterWindowTest::ratesSavedUnderAnotherLocaleAreShownWithThisOnesSymbol() {
    showWithRates("12.5\r\n$\r\n40\r\n\x88\r\n0.5\r\nx\r\n2\r\ny\r\n");
    QCOMPARE(services_->messages.texts(), QStringList());
    QCOMPARE(text("c1"), QStringLiteral("12,5"));
    QCOMPARE(text("c3"), QStringLiteral("0,5"));
    type("mon1", "2");
    QCOMPARE(text("monr"), QStringLiteral("25"));

    Control<QPushButton>(*window_, "Button1").click();
    QCOMPARE(services_->messages.texts(), QStringList{"Курсы валют сохранены."});
    QCOMPARE(folder_->read("converter.dat"),
             QByteArray("12,5\r\n$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\ny\r\n"));
}

}  // namespace plendra::test

QTEST_MAIN(plendra::test::ConverterWindowTest)
#include "converter_test.moc"
