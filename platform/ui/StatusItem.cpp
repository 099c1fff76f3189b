#include "platform/ui/StatusItem.h"

#include "platform/ui/Screen.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
bool hasRealDisplay() {
    return QGuiApplication::instance() && QGuiApplication::platformName() != QLatin1String("offscreen");
}
const double MARGIN_RIGHT = 8;
const double PADDING = 6;
}  // namespace

StatusBarButton::StatusBarButton(const Rect& frame) : Button(frame) {
    setBordered(false);
    setImagePosition(ImagePosition::ImageLeft);
    setImageScaling(ImageScaling::ProportionallyDown);
}

void StatusBarButton::contentDidChange() {
    if (item_) item_->relayout();
}

StatusItem::StatusItem(double length) : length_(length) {
    const double h = StatusBar::THICKNESS;
    window_ = std::make_shared<Panel>(Rect{0, 0, h, h}, WINDOW_STYLE_BORDERLESS);
    window_->setLevel(WINDOW_LEVEL_STATUS);
    window_->setOpaque(false);
    window_->setBackgroundColor(Color::gray(0.12, 0.85));
    window_->setHasShadow(false);
    window_->setHidesOnDeactivate(false);
    window_->setCollectionBehavior(COLLECTION_CAN_JOIN_ALL_SPACES | COLLECTION_STATIONARY | COLLECTION_IGNORES_CYCLE);
    window_->contentView()->setCornerRadius(6);
    window_->contentView()->setMasksToBounds(true);
    button_ = std::make_shared<StatusBarButton>(Rect{0, 0, h, h});
    button_->item_ = this;
    button_->setAutoresizingMask(RESIZE_WIDTH_AND_HEIGHT);
    window_->contentView()->addSubview(button_);
}

StatusItem::~StatusItem() {
    if (button_) button_->item_ = nullptr;
    if (window_) window_->orderOut();
}

double StatusItem::fittingWidth() const {
    const double h = StatusBar::THICKNESS;
    if (length_ == STATUS_ITEM_SQUARE_LENGTH) return h;
    if (length_ >= 0) return length_;
    return std::max(h, std::ceil(button_->contentSize().width) + 2 * PADDING);
}

void StatusItem::setLength(double l) {
    length_ = l;
    relayout();
}

void StatusItem::setVisible(bool v) {
    visible_ = v;
    StatusBar::system().layout();
}

void StatusItem::relayout() { StatusBar::system().layout(); }

StatusBar& StatusBar::system() {
    // Lives as long as the process: never destroyed after the Qt application.
    static StatusBar* bar = new StatusBar();
    return *bar;
}

std::shared_ptr<StatusItem> StatusBar::statusItem(double length) {
    auto item = std::make_shared<StatusItem>(length);
    items_.push_back(item);
    layout();
    return item;
}

void StatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item) {
    if (item && item->window()) item->window()->orderOut();
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    layout();
}

void StatusBar::layout() {
    Rect area{0, 0, 1440, 900};
    if (auto s = Screen::main()) area = s->frame;
    double right = area.maxX() - MARGIN_RIGHT;
    const double h = THICKNESS;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        StatusItem& item = **it;
        auto win = item.window();
        if (!item.isVisible()) {
            win->orderOut();
            continue;
        }
        // However long its title, an item stays on the screen: it gets at
        // most the room left of the items already placed (its button then
        // shortens the title at its end).
        const double w = std::min(item.fittingWidth(), std::max(right - area.minX(), h));
        win->setFrame({right - w, area.maxY() - h - 2, w, h});
        item.button()->setFrame({0, 0, w, h});
        right -= w + 4;
        if (hasRealDisplay() && !win->isVisible()) win->orderFrontRegardless();
    }
}

}  // namespace platform
