/*
 * Builds a dialog once, in its constructor, as a sunken panel of centred labels above an OK
 * button, and afterwards only shows and hides it. The links open nothing themselves: their clicks
 * arrive as signals, and lambdas pass the target to the shell service. Each time the program shows
 * the window, it is centred on the screen again.
 */
#include "app/about.h"

#include "app/program_identity.h"
#include "widgets/icons.h"
#include "widgets/window_placement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

namespace {

const char kMailAddress[] = "support@plendra.example";
const char kMessengerNumber[] = "123-456-789";

// Appends to the end of the layout, so the order of the calls is the order of the lines from top
// to bottom. An empty text is fine for a label that gets a pixmap afterwards.
QLabel* AddLabel(QVBoxLayout* layout, const QString& objectName, const QString& text,
                 QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    return label;
}

// A link in the classic look (blue, underlined, hand pointer) that reports its click instead
// of opening anything itself.
QLabel* AddLink(QVBoxLayout* layout, const QString& objectName, const QString& text,
                QWidget* parent) {
    // The text is escaped before it goes into the HTML, so a character such as & or < shows as
    // typed instead of being read as markup. The href is only a placeholder: the handlers ignore
    // it and use their own target.
    QLabel* link = AddLabel(
        layout, objectName,
        QStringLiteral("<a href=\"#\" style=\"color:#0000ff; text-decoration:underline;\">%1</a>")
            .arg(text.toHtmlEscaped()),
        parent);
    link->setTextFormat(Qt::RichText);
    // Both flags are needed for the link to work with the mouse as well as with Tab and Enter.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

}  // namespace

TAboutBox::TAboutBox(const Services& services) : QDialog(nullptr, kSmallWindowFlags) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* lines = new QVBoxLayout(panel);

    QLabel* picture = AddLabel(lines, QStringLiteral("ProgramIcon"), QString(), panel);
    picture->setPixmap(ProgramIcon(QStringLiteral("program")).pixmap(48, 48));
    QLabel* product = AddLabel(lines, QStringLiteral("ProductName"),
                               QStringLiteral("Tavimo Plendra 2 Series"), panel);
    // A changed copy of the label's own font keeps its family and size; only the weight differs.
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    AddLabel(lines, QStringLiteral("Version"), QStringLiteral("Версия 2.2 DB"), panel);
    AddLabel(lines, QStringLiteral("Copyright"),
             QStringLiteral("Программа распространяется бесплатно.\n"
                            "Её можно свободно копировать и передавать другим.\n"
                            "Программа предоставляется «как есть»: автор не несёт\n"
                            "ответственности за возможный ущерб от её использования."),
             panel);
    AddLabel(lines, QStringLiteral("Author"),
             QStringLiteral("Автор: ") + QString::fromUtf8(kAuthor), panel);
    const QString mailAddress = QString::fromUtf8(kMailAddress);
    QLabel* mail = AddLink(lines, QStringLiteral("MailLink"), mailAddress, panel);
    QLabel* web = AddLink(lines, QStringLiteral("WebLink"), QString::fromUtf8(kMakerSite), panel);
    // A hidden label takes no room in the layout, so no gap shows between its neighbours. Its
    // click handler is still connected below.
    web->hide();
    AddLabel(lines, QStringLiteral("Messenger"),
             QStringLiteral("Мессенджер: ") + QString::fromUtf8(kMessengerNumber), panel);
    QLabel* smallPicture = AddLabel(lines, QStringLiteral("Image1"), QString(), panel);
    smallPicture->setPixmap(ProgramIcon(QStringLiteral("program")).pixmap(16, 16));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The window takes the size its contents need and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Shell& shell = services.shell;
    // The shell is captured by reference and must outlive this box. The address is a local of the
    // constructor, so the lambda keeps its own copy.
    connect(mail, &QLabel::linkActivated, this,
            [&shell, mailAddress] { shell.Open(QStringLiteral("mailto:") + mailAddress); });
    connect(web, &QLabel::linkActivated, this,
            [&shell] { shell.Open(QString::fromUtf8(kMakerSite)); });
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; the box then stays where the user left it.
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
    }
}

}  // namespace plendra
