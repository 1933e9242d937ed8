#include "platform/boxes_above.h"

#include "platform/every_wake.h"
#include "platform/window_manager.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace platform {
namespace {

bool isBox(const QWidget* w) { return w->isWindow() && w->isModal(); }

// Every box shown while the window is shown is stacked above it. A filter on
// the whole program sees every event it has, the display tick's a hundred
// times a second among them: it is there only while the window is shown.
class BoxesShown final : public QObject {
public:
    explicit BoxesShown(QWidget* window) : window_(window) {}

    void watch(bool on)
    {
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

protected:
    EVERY_WAKE bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes after the toolkit has given the window its
        // owner again and before the window is mapped: an owner set now is
        // the one the window manager learns.
        if (event->type() != QEvent::Show || event->spontaneous() || watched == window_ || !watched->isWidgetType())
            return false;
        auto* box = static_cast<QWidget*>(watched);
        if (isBox(box) && box->windowHandle() && window_->isVisible() && window_->windowHandle())
            box->windowHandle()->setTransientParent(window_->windowHandle());
        return false;
    }

private:
    QWidget* window_;
};

class BoxesAbove final : public QObject {
public:
    explicit BoxesAbove(QWidget* window) : QObject(window), window_(window), boxesShown_(window)
    {
        window->installEventFilter(this);
        boxesShown_.watch(window->isVisible());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!event->spontaneous() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            boxesShown_.watch(event->type() == QEvent::Show);
        keptShown(event);
        return false;
    }

private:
    // Shown while boxes are up, the window takes them as its own, and once it
    // is on the screen (its first paint) the window manager learns that.
    void keptShown(QEvent* event)
    {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            for (QWidget* box : boxesUp())
                box->windowHandle()->setTransientParent(window_->windowHandle());
            tellOnScreen_ = true;
        } else if (event->type() == QEvent::Paint && tellOnScreen_ && window_->windowHandle() &&
                   window_->windowHandle()->isExposed()) {
            tellOnScreen_ = false;
            for (QWidget* box : boxesUp())
                tellOwner(box, window_);
        }
    }

    std::vector<QWidget*> boxesUp() const
    {
        std::vector<QWidget*> up;
        if (!window_->windowHandle())
            return up;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window_ && w->isVisible() && isBox(w) && w->windowHandle())
                up.push_back(w);
        return up;
    }

    QWidget* window_;  // the parent: outlives this
    BoxesShown boxesShown_;
    bool tellOnScreen_ = false;
};

}  // namespace

void keepBoxesAbove(QWidget* window)
{
    if (window && qApp)
        new BoxesAbove(window);
}

}  // namespace platform
