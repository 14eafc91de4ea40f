#include "contacts/editgroups.h"

#include "contacts/contact_record.h"
#include "widgets/cp1251.h"
#include "widgets/editor_frame.h"
#include "widgets/main_context.h"
#include "widgets/show_error.h"
#include "widgets/storable_text.h"
#include "widgets/window_placement.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

TForm23::TForm23(MainContext& main)
    : QWidget(nullptr, kSmallWindowFlags), main_(main), Main(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("Form23"));
    setWindowTitle(QStringLiteral("Редактирование списка групп"));
    Main->setObjectName(QStringLiteral("Main"));
    Main->setLineWrapMode(QPlainTextEdit::NoWrap);
    Main->setTabChangesFocus(true);
    Main->setFixedSize(260, 240);
    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("Отменить"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(save, &QPushButton::clicked, this, &TForm23::Save);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    CloseOnEscape(*this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FieldLabel(QStringLiteral("Список групп (одна на строку):"), Main));
    layout->addWidget(Main);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm23::Open() {
    adjustSize();
    CentreOnScreen(*this);
    show();
    raise();
    activateWindow();
    Main->setFocus(Qt::OtherFocusReason);
}

void TForm23::Save() {
    const Result<Lines> names = StorableLines(BoxLines(Main->toPlainText()));
    if (!names) {
        ShowError(main_.Services().messages, this, names.Error());
        return;
    }
    // The contacts list's group filter keeps the old names until the list is filled again.
    if (main_.ChangeDatabase([&](DatabaseText& text) { return RewriteGroups(text, *names); })) {
        close();
    }
}

void TForm23::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    main_.MainWindow()->setEnabled(false);
    QStringList names;
    for (const std::string& name : GroupNames(main_.Database())) {
        names << FromCp1251(name);
    }
    // Each name on its own line, the last one ended too, so typing goes on on a new line.
    Main->setPlainText(names.isEmpty() ? QString() : names.join(u'\n') + u'\n');
}

void TForm23::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    Main->clear();
    main_.MainWindow()->setEnabled(true);
}

}  // namespace plendra
