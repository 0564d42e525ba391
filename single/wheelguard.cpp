#include "wheelguard.h"

#include <QEvent>
#include <QWidget>

namespace {

class WheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || static_cast<QWidget *>(watched)->hasFocus())
            return false;
        event->ignore(); // so that it travels on to whatever lies under the box
        return true;
    }
};

} // namespace

void takeWheelOnlyWithFocus(QWidget *box)
{
    // Spin and combo boxes take WheelFocus, which lets the wheel focus them first.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new WheelGuard(box));
}
