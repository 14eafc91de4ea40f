// The seven pages of the settings window and their controls, under their design names.
#include "app/settings.h"

#include "widgets/editor_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace plendra {

namespace {

// One radio button to be made: the object name it will carry, as Latin-1 text, and the caption the
// user reads. MakeRadioGroup puts the buttons in the group in the order of its list.
struct ButtonDesign {
    const char* name;
    QString caption;
};

// A group box of radio buttons, one above the other, of which at most one is ticked.
QGroupBox* MakeRadioGroup(const QString& title, const std::vector<ButtonDesign>& buttons,
                          QWidget* parent, const QString& explanation = QString()) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    // With the default empty text no label is made, so the group holds buttons alone. When there
    // is a text, it must be added before the loop to stand above the buttons.
    if (!explanation.isEmpty()) {
        layout->addWidget(new QLabel(explanation, group));
    }
    // A button group is exclusive unless told otherwise, so ticking one button unticks the rest.
    // Nothing is ticked here: the group starts with no choice until a value is loaded. The box is
    // its parent, so both are deleted together.
    auto* exclusive = new QButtonGroup(group);
    for (const ButtonDesign& design : buttons) {
        auto* button = new QRadioButton(design.caption, group);
        // No member keeps a pointer to the button, so its object name is what later code can find
        // it by. Changing a name in a page's list changes that key.
        button->setObjectName(QString::fromLatin1(design.name));
        exclusive->addButton(button);
        layout->addWidget(button);
    }
    return group;
}

// The box starts unticked and belongs to the parent given, but the caller still has to put it into
// a layout.
QCheckBox* MakeCheckBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The page has no parent yet, so whoever takes it must also take ownership. The pointer to the new
// layout can be dropped because a layout built with a widget installs itself there and is owned by
// it.
QWidget* NewPage() {
    auto* page = new QWidget;
    new QVBoxLayout(page);
    return page;
}

// The cast is unchecked and holds only for a page from NewPage, which gives it a QVBoxLayout. A
// page with another kind of layout, or none, must not be passed here.
QVBoxLayout* PageLayout(QWidget* page) {
    return static_cast<QVBoxLayout*>(page->layout());
}

}  // namespace

// The button is named after the colour it changes: the colour "CDContT" gets the button
// "CDContTButton". The colour is read for its name at once, so it must not be null.
QPushButton* TForm2::MakeColourButton(const QString& caption, ColourChoice* colour,
                                      QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(colour->objectName() + QStringLiteral("Button"));
    // The lambda keeps the pointer, not the colour's present value, so each click works on what
    // the ColourChoice holds at that moment. The choice must live as long as the button can be
    // clicked.
    connect(button, &QPushButton::clicked, this, [this, colour] { ChooseColour(*colour); });
    return button;
}

// Makes the panel and registers it, but gives it no colours yet; ShowColourSamples does that. The
// name comes from the background alone, so "CDCont" gives "CDContSample" and one background should
// have one sample. A null textColour means that the text has no colour of its own to follow.
QLabel* TForm2::MakeSample(const QString& text, ColourChoice* background, ColourChoice* textColour,
                           QWidget* parent) {
    auto* panel = new QLabel(text, parent);
    panel->setObjectName(background->objectName() + QStringLiteral("Sample"));
    // Qt fills a child widget's background from its palette only when this is set; otherwise the
    // parent's background shows through.
    panel->setAutoFillBackground(true);
    // A styled frame shows all four edges on any background; a sunken panel loses its light
    // lower and right edges on a light window and looks cut off.
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumSize(90, 24);
    // The list holds plain pointers and owns nothing: the panel belongs to its parent widget.
    // Registering here, rather than in the pages, means that no page can make a sample through
    // this method and forget to list it.
    samples_.push_back({panel, background, textColour});
    return panel;
}

// The text colour comes before the background here, but MakeSample takes the background first.
// Both are of the same type, so a swapped pair would compile and show the colours the wrong way
// round.
QGroupBox* TForm2::MakeListColours(const QString& title, const QString& textColour,
                                   const QString& backgroundColour, const QString& sampleText,
                                   QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(group);
    // Each choice is fetched once and given to both its button and the sample, so the colour a
    // button changes is the one its sample shows.
    ColourChoice* text = Colour(textColour);
    ColourChoice* background = Colour(backgroundColour);
    layout->addWidget(MakeColourButton(QStringLiteral("Текст"), text, group));
    layout->addWidget(MakeColourButton(QStringLiteral("Фон"), background, group));
    layout->addWidget(MakeSample(sampleText, background, text, group));
    return group;
}

// The two lists run side by side: fields[i] is the object name of the edit field and captions[i]
// its label. The loop counts the names and does not check the captions, so there must be at least
// as many captions. The box always gets a QFormLayout, which the calendar, links and tasks pages
// rely on when they cast it back.
QGroupBox* TForm2::MakeWidths(const QString& title, const std::vector<QString>& fields,
                              const std::vector<QString>& captions, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* form = new QFormLayout(group);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto* field = new QLineEdit(group);
        field->setObjectName(fields[i]);
        AcceptDigitsOnly(field);
        form->addRow(FieldLabel(captions[i], field), field);
    }
    return group;
}

// Builds one sound field with its four buttons. The anyName flag is not used here but handed to
// ChooseSound on every click of the first button, so each group keeps its own rule.
QGroupBox* TForm2::MakeSoundGroup(const QString& title, const QString& fieldName, bool anyName,
                                  QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    auto* field = new QLineEdit(group);
    field->setObjectName(fieldName);
    // Read-only stops typing but not setText, so the buttons below can still change the field.
    field->setReadOnly(true);
    field->setMinimumWidth(360);
    layout->addWidget(field);

    auto* buttons = new QHBoxLayout;
    // Makes a button named after the field, such as "RingPath" + "Test" = "RingPathTest", and
    // returns it for connecting. It captures the locals by reference, which is sound because it is
    // called only while this method runs; the click handlers below outlive it and must not do the
    // same with locals.
    const auto addButton = [&](const QString& suffix, const QString& caption) {
        auto* button = new QPushButton(caption, group);
        button->setObjectName(fieldName + suffix);
        buttons->addWidget(button);
        return button;
    };
    // The click handlers run long after this method has returned. Capturing this reference binds
    // them to the line edit itself, while capturing the pointer variable by reference would leave
    // them with a dead local.
    QLineEdit& shown = *field;
    connect(addButton(QStringLiteral("Browse"), QStringLiteral("Обзор")), &QPushButton::clicked,
            this, [this, &shown, anyName] { ChooseSound(shown, anyName); });
    // The handler passes the field, not a copy of its text, so the sound tested is the one shown
    // when the button is clicked.
    connect(addButton(QStringLiteral("Test"), QStringLiteral("Тест")), &QPushButton::clicked, this,
            [this, &shown] { TestSound(shown); });
    connect(addButton(QStringLiteral("Stop"), QStringLiteral("Стоп")), &QPushButton::clicked, this,
            [this] { StopSound(); });
    // Puts the display text for the standard sound into the field, not the "0" it is stored as.
    // The lambda uses nothing of the window, but naming the window as context ends the connection
    // when the window goes.
    connect(addButton(QStringLiteral("Clear"), QStringLiteral("Очистить (стандарт)")),
            &QPushButton::clicked, this, [&shown] { shown.setText(StandardSoundText()); });
    // The row of buttons has no parent layout until this call, which hands it over and places it
    // under the field.
    layout->addLayout(buttons);
    return group;
}

// Like the other pages, this one gets its controls, names and captions here but no values;
// LoadSettingsControls fills them in later.
QWidget* TForm2::MakeGeneralPage() {
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("General"));
    QVBoxLayout* layout = PageLayout(page);

    auto* choices = new QHBoxLayout;
    choices->addWidget(
        MakeRadioGroup(QStringLiteral("Начальное окно при запуске:"),
                       {{.name = "RBCont", .caption = QStringLiteral("Контакты")},
                        {.name = "RBNote", .caption = QStringLiteral("Заметки")},
                        {.name = "RBCalend", .caption = QStringLiteral("Календарь")},
                        {.name = "RBLinks", .caption = QStringLiteral("Ссылки")},
                        {.name = "RBTodo", .caption = QStringLiteral("Дела")},
                        {.name = "RBClock", .caption = QStringLiteral("Часы/будильник")}},
                       page));
    choices->addWidget(
        MakeRadioGroup(QStringLiteral("Окно при  запуске:"),
                       {{.name = "Windmax", .caption = QStringLiteral("Макс. размер")},
                        {.name = "Windnor", .caption = QStringLiteral("Обычный размер")},
                        {.name = "Windmin", .caption = QStringLiteral("Свернутое")}},
                       page));
    QGroupBox* today = MakeRadioGroup(
        QStringLiteral("Вид окна \"на сегодня\""),
        {{.name = "TodayAppearanceSt", .caption = QStringLiteral("Стандартный (двойной)")},
         {.name = "TodayAppearanceInOne", .caption = QStringLiteral("\"Все-в-одном\"")}},
        page);
    today->setObjectName(QStringLiteral("TodayAppearance"));
    // An explicit hide is needed: a child that was never hidden would appear with the page. Its
    // two radio buttons still exist and can be found by name, and the layout gives a hidden box no
    // room, so the two visible groups share the row.
    today->hide();
    choices->addWidget(today);
    layout->addLayout(choices);

    auto* close = new QGroupBox(QStringLiteral("Кнопка закрытия"), page);
    auto* closeLayout = new QVBoxLayout(close);
    closeLayout->addWidget(MakeCheckBox("CloseB", QStringLiteral("Сворачивает"), close));
    auto* explanation = new QLabel(
        QStringLiteral("Если функция включена, то кнопка [x] на главном окне выполняет команду "
                       "\"свернуть\". Это исключает случайное закрытие программы и, как "
                       "следствие, пропуск сигналов."),
        close);
    // Without wrapping, the whole explanation would be one line and force the page to that width.
    explanation->setWordWrap(true);
    closeLayout->addWidget(explanation);
    layout->addWidget(close);

    // The file's own form, not a header line: the window shows it and changes it on "OK" and
    // "Применить" with the other controls.
    auto* file = new QGroupBox(QStringLiteral("Файл базы данных"), page);
    auto* fileLayout = new QVBoxLayout(file);
    fileLayout->addWidget(
        MakeCheckBox("EncryptDatabase", QStringLiteral("Шифровать файл базы данных"), file));
    auto* fileExplanation = new QLabel(
        QStringLiteral("Зашифрованный файл, его резервную копию и копии повреждённого файла "
                       "можно прочитать только с паролем пользователя. Экспортированные файлы не "
                       "шифруются."),
        file);
    fileExplanation->setWordWrap(true);
    fileLayout->addWidget(fileExplanation);
    layout->addWidget(file);

    // A group the window holds but never shows; its box is neither loaded nor stored.
    auto* greeting = new QGroupBox(QStringLiteral("Приветствие"), page);
    greeting->setObjectName(QStringLiteral("Greeting"));
    auto* greetingLayout = new QVBoxLayout(greeting);
    greetingLayout->addWidget(
        MakeCheckBox("ShowPicture", QStringLiteral("Показывать картинку"), greeting));
    greeting->hide();
    layout->addWidget(greeting);
    // The stretch takes up spare height, so the groups stay together at the top instead of
    // spreading over the page.
    layout->addStretch();
    return page;
}

// Widths stand on the left with colours and grid on the right, and the two questions about saving
// a contact share the row below.
QWidget* TForm2::MakeContactsPage() {
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("Contacts"));
    QVBoxLayout* layout = PageLayout(page);
    auto* columns = new QHBoxLayout;
    columns->addWidget(MakeWidths(
        QStringLiteral("Ширина колонки:"),
        {QStringLiteral("SNameW"), QStringLiteral("NameW"), QStringLiteral("FNameW")},
        {QStringLiteral("Фамилия:"), QStringLiteral("Имя:"), QStringLiteral("Основное поле:")},
        page));
    auto* looks = new QVBoxLayout;
    looks->addWidget(MakeListColours(QStringLiteral("Цвета списка:"), QStringLiteral("CDContT"),
                                     QStringLiteral("CDCont"), QStringLiteral("Контакты"), page));
    looks->addWidget(MakeCheckBox("ContGrid", QStringLiteral("Сетка"), page));
    looks->addStretch();
    columns->addLayout(looks);
    layout->addLayout(columns);

    auto* offers = new QHBoxLayout;
    // The explanation is the start of a sentence that each caption completes. This group and the
    // next each have their own button group, so a choice for the web address leaves the one for
    // the birth date alone.
    offers->addWidget(
        MakeRadioGroup(QStringLiteral("Веб-адрес"),
                       {{.name = "NCL0", .caption = QStringLiteral("Сохр. в ссылки (авто)")},
                        {.name = "NCL1", .caption = QStringLiteral("Сохр. в ссылки (нов.)")},
                        {.name = "NCL2", .caption = QStringLiteral("Запрашивать")},
                        {.name = "NCL3", .caption = QStringLiteral("Не сохранять")}},
                       page, QStringLiteral("При сохранении контакта веб-ссылку...")));
    offers->addWidget(
        MakeRadioGroup(QStringLiteral("Дата рождения"),
                       {{.name = "NCB0", .caption = QStringLiteral("Сохр. в календарь (авто)")},
                        {.name = "NCB1", .caption = QStringLiteral("Сохр. в календарь (нов.)")},
                        {.name = "NCB2", .caption = QStringLiteral("Запрашивать")},
                        {.name = "NCB3", .caption = QStringLiteral("Не сохранять")}},
                       page, QStringLiteral("При сохранении контакта дату рождения...")));
    layout->addLayout(offers);
    layout->addStretch();
    return page;
}

// The sorting choice is a pair of radio buttons rather than one check box, so both can be unticked
// until a value is loaded.
QWidget* TForm2::MakeNotesPage() {
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("Notes"));
    QVBoxLayout* layout = PageLayout(page);
    layout->addWidget(MakeListColours(QStringLiteral("Поле"), QStringLiteral("CDNoteT"),
                                      QStringLiteral("CDNote"), QStringLiteral("Заметка"), page));
    layout->addWidget(
        MakeRadioGroup(QStringLiteral("Список заметок:"),
                       {{.name = "Notsort", .caption = QStringLiteral("Сортировать")},
                        {.name = "Notnosort", .caption = QStringLiteral("Не сортировать")}},
                       page));
    layout->addStretch();
    return page;
}

QWidget* TForm2::MakeCalendarPage() {
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("Calendar"));
    QVBoxLayout* layout = PageLayout(page);
    layout->addWidget(MakeCheckBox("CalAutodel", QStringLiteral("Автоудаление"), page));

    auto* columns = new QHBoxLayout;
    // Names and captions match by position only: the first, "CDate", gets the first caption,
    // "Дата:". A column added or moved in one list must be added or moved at the same place in the
    // other.
    QGroupBox* list = MakeWidths(
        QStringLiteral("Список"),
        {QStringLiteral("CDate"), QStringLiteral("CCat"), QStringLiteral("CPl"),
         QStringLiteral("CTxt"), QStringLiteral("CBT"), QStringLiteral("CET"),
         QStringLiteral("CRep"), QStringLiteral("CSig"), QStringLiteral("CNo"),
         QStringLiteral("CStS")},
        {QStringLiteral("Дата:"), QStringLiteral("Категория:"), QStringLiteral("Место:"),
         QStringLiteral("Текст:"), QStringLiteral("Вр. начала:"), QStringLiteral("Вр. конца:"),
         QStringLiteral("Повтор:"), QStringLiteral("Сигнал:"), QStringLiteral("Статус сиг.:"),
         QStringLiteral("Дата сл. сиг.:")},
        page);
    // The cast is valid because MakeWidths built the layout. Row 0 pushes the width fields down by
    // one, and the heading is needed because the box title names the list, not the widths.
    static_cast<QFormLayout*>(list->layout())
        ->insertRow(0, new QLabel(QStringLiteral("Ширина колонки:"), list));
    columns->addWidget(list);

    auto* looks = new QVBoxLayout;
    looks->addWidget(MakeListColours(QStringLiteral("Цвета списка:"), QStringLiteral("CDCallT"),
                                     QStringLiteral("CDCall"), QStringLiteral("Список"), page));
    looks->addWidget(MakeCheckBox("CalGrid", QStringLiteral("Сетка"), page));

    auto* month = new QGroupBox(QStringLiteral("Цвета календаря"), page);
    auto* grid = new QGridLayout(month);
    // The order of this table is the order on screen: the first entry goes to grid row 0 and the
    // fifth to row 4.
    const struct {
        const char* colour;
        QString caption;
    } monthColours[] = {
        {"CDCBack", QStringLiteral("Фон")},
        {"CDCTxt", QStringLiteral("Текст")},
        {"CDCBackTxt", QStringLiteral("Фон заголовка")},
        {"CDCHTxt", QStringLiteral("Текст заголовка")},
        {"CDCNextMonthDays", QStringLiteral("Числа след. мес.")},
    };
    int row = 0;
    for (const auto& design : monthColours) {
        ColourChoice* colour = Colour(QString::fromLatin1(design.colour));
        // All the buttons here carry the same caption, so the user tells them apart by the sample
        // beside each. Their object names still differ, since those come from the colours.
        grid->addWidget(MakeColourButton(QStringLiteral("Определить"), colour, month), row, 0);
        // With no text colour, each sample shows its one colour as the background, even for an
        // entry that is a text colour, and the caption says which colour it is.
        grid->addWidget(MakeSample(design.caption, colour, nullptr, month), row, 1);
        ++row;
    }
    looks->addWidget(month);
    looks->addStretch();
    columns->addLayout(looks);
    layout->addLayout(columns);
    return page;
}

QWidget* TForm2::MakeLinksPage() {
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("Links"));
    QVBoxLayout* layout = PageLayout(page);
    // The title is taken by the list's name here too, so the heading for the widths goes into the
    // form as its first row.
    QGroupBox* list = MakeWidths(
        QStringLiteral("Список"),
        {QStringLiteral("LinkNameW"), QStringLiteral("LinkCommW"), QStringLiteral("LinkUrlW")},
        {QStringLiteral("Название:"), QStringLiteral("Комментарий:"), QStringLiteral("Адрес:")},
        page);
    static_cast<QFormLayout*>(list->layout())
        ->insertRow(0, new QLabel(QStringLiteral("Ширина колонки:"), list));
    layout->addWidget(list);
    layout->addWidget(MakeListColours(QStringLiteral("Цвета списка:"), QStringLiteral("CDLinksT"),
                                      QStringLiteral("CDLinks"), QStringLiteral("Ссылки"), page));
    layout->addWidget(MakeCheckBox("LinkGrid", QStringLiteral("Сетка"), page));
    layout->addStretch();
    return page;
}

QWidget* TForm2::MakeTasksPage() {
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("Tasks"));
    QVBoxLayout* layout = PageLayout(page);
    auto* columns = new QHBoxLayout;
    QGroupBox* list = MakeWidths(
        QStringLiteral("Список"),
        {QStringLiteral("TodoPriW"), QStringLiteral("TodoReadyW"), QStringLiteral("TodoCommW"),
         QStringLiteral("TodoBegW"), QStringLiteral("TodoEndW"), QStringLiteral("TodoNW")},
        {QStringLiteral("Приоритет:"), QStringLiteral("Выполнено:"), QStringLiteral("Комментарий:"),
         QStringLiteral("Выполнить до:"), QStringLiteral("Номер:"), QStringLiteral("Начало:")},
        page);
    // Kept in a variable because the form is changed twice: a heading goes in at row 0, then one
    // row is hidden. The hidden row is found by its edit field, not by number, so the shift caused
    // by the heading does no harm. The search needs the object name MakeWidths gave the field, so
    // the two spellings must agree.
    auto* form = static_cast<QFormLayout*>(list->layout());
    form->insertRow(0, new QLabel(QStringLiteral("Ширина колонки:"), list));
    // A width of a column the tasks list no longer has: kept in the header, not shown.
    form->setRowVisible(list->findChild<QLineEdit*>(QStringLiteral("TodoNW")), false);
    columns->addWidget(list);

    auto* looks = new QVBoxLayout;
    looks->addWidget(MakeListColours(QStringLiteral("Цвета списка:"), QStringLiteral("CDTodoT"),
                                     QStringLiteral("CDTodo"), QStringLiteral("Дела"), page));
    looks->addWidget(MakeCheckBox("TodoGrid", QStringLiteral("Сетка"), page));
    auto* overdue = new QGroupBox(QStringLiteral("Сообщение о просроченных делах"), page);
    auto* overdueLayout = new QVBoxLayout(overdue);
    // The box title and the caption are read together: the title names the message, and the
    // caption says when it is shown.
    overdueLayout->addWidget(
        MakeCheckBox("ShowLostToDo", QStringLiteral("Показывать при запуске"), overdue));
    looks->addWidget(overdue);
    looks->addStretch();
    columns->addLayout(looks);
    layout->addLayout(columns);
    return page;
}

QWidget* TForm2::MakeSignalsPage() {
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("Signals"));
    QVBoxLayout* layout = PageLayout(page);
    // The alarm clocks' sound must be a file that exists; for calendar signals any name typed
    // is taken.
    layout->addWidget(MakeSoundGroup(QStringLiteral("Мелодия будильника"),
                                     QStringLiteral("RingPath"), false, page));
    layout->addWidget(MakeSoundGroup(QStringLiteral("Мелодия календаря"),
                                     QStringLiteral("CalRingPath"), true, page));

    auto* fields = new QGroupBox(QStringLiteral("Цвета полей будильника"), page);
    auto* grid = new QGridLayout(fields);
    // Clocks count from 1 in names and captions, but grid rows from 0. Clock 3 uses the colours
    // "CDal3" for the background and "CDal3t" for the text, and stands in row 2.
    for (int clock = 1; clock <= 5; ++clock) {
        const QString number = QString::number(clock);
        ColourChoice* background = Colour(QStringLiteral("CDal") + number);
        // The suffix is a small "t" here, while the list colours on the other pages end in a
        // capital "T". Names are built at run time, so the compiler cannot catch a wrong letter.
        ColourChoice* text = Colour(QStringLiteral("CDal") + number + QStringLiteral("t"));
        const int row = clock - 1;
        grid->addWidget(new QLabel(QStringLiteral("Поля будильника ") + number, fields), row, 0);
        grid->addWidget(MakeColourButton(QStringLiteral("Фон"), background, fields), row, 1);
        grid->addWidget(MakeColourButton(QStringLiteral("Текст"), text, fields), row, 2);
        grid->addWidget(MakeSample(QStringLiteral("Текст"), background, text, fields), row, 3);
    }
    layout->addWidget(fields);
    layout->addStretch();
    return page;
}

}  // namespace plendra
