#include "widgets/window_placement.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace plendra {

namespace {

const QScreen* ScreenOf(const QWidget& window) {
    return window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
}

// What the frame adds to the client area. Before the window system framed the window, its
// frame is not known: a title bar and borders of the style's measures are assumed.
QSize FrameExtent(const QWidget& window) {
    const QSize known = window.frameGeometry().size() - window.size();
    if (known.width() > 0 || known.height() > 0) {
        return known;
    }
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {2 * border, titleBar + 2 * border};
}

// A scroll area as large as its content: Qt's own stops growing at a few dozen lines of text.
class ContentSizedArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame);
    }

  protected:
    // The window's layout keeps the area's size until told that the content's changed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

QSize RoomOnScreen(const QWidget& window) {
    const QScreen* screen = ScreenOf(window);
    if (screen == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    return screen->availableGeometry().size() - FrameExtent(window);
}

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = ScreenOf(window);
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(), window.size() + FrameExtent(window));
    frame.moveCenter(available.center());
    frame.moveTopLeft(
        QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    window.move(frame.topLeft());
}

QSize WantedSize(QWidget& window) {
    // The style sets its measures on the controls when the window is first shown, and only
    // then do they ask for their size.
    window.ensurePolished();
    // A change of the content that has not reached the window's layout yet counts.
    for (ContentSizedArea* area : window.findChildren<ContentSizedArea*>()) {
        area->updateGeometry();
    }
    return window.sizeHint();
}

void FixSize(QWidget& window, int minimumWidth) {
    const QSize wanted = WantedSize(window).expandedTo(QSize(minimumWidth, 0));
    const QSize room = RoomOnScreen(window);
    QSize size = wanted.boundedTo(room);
    // A scroll bar that appears takes room from the other direction.
    const int scrollBar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
    if (size.height() < wanted.height()) {
        size.rwidth() += scrollBar;
    }
    if (size.width() < wanted.width()) {
        size.rheight() += scrollBar;
    }
    window.setFixedSize(size.boundedTo(room));
}

QWidget* ScrollingWhenTooSmall(QWidget* content, QWidget* parent) {
    auto* area = new ContentSizedArea(parent);
    area->setObjectName(QStringLiteral("ScrollingContent"));
    area->setFrameShape(QFrame::NoFrame);
    // Tab goes from field to field; the area scrolls to the field that takes the focus.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // The window's own background shows through, as if there were no scroll area.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

void PlaceOnScreen(QWidget& window, int minimumWidth) {
    FixSize(window, minimumWidth);
    CentreOnScreen(window);
}

void SetScrollingContent(QWidget& window, QLayout* content, QLayout* buttons) {
    auto* inner = new QWidget;
    content->setContentsMargins(0, 0, 0, 0);
    inner->setLayout(content);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(ScrollingWhenTooSmall(inner, &window), 1);
    if (buttons != nullptr) {
        layout->addLayout(buttons);
    }
}

int TitleBarWidth(const QWidget& window) {
    // The window icon, the close button and the margins of the usual window managers.
    constexpr int kBesideCaption = 120;
    QFont titleFont = window.font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + kBesideCaption;
}

void CloseOnEscape(QWidget& window) {
    // The window owns the shortcut and deletes it with itself.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
}

void ShowTypedAsStars(QLineEdit& field) {
    field.setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*".
    field.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

}  // namespace plendra
